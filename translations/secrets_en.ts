<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Vastel</name>
    <message>
        <source>未找到系统的密钥服务，密钥无法保存或读取；请安装并启动 GNOME 钥匙环（gnome-keyring）或 KWallet</source>
        <translation>No secret service was found on this desktop, so keys cannot be saved or read. Install and start GNOME Keyring (gnome-keyring) or KWallet.</translation>
    </message>
    <message>
        <source>密钥服务拒绝了访问：钥匙环已锁定或解锁被取消</source>
        <translation>The secret service refused access: the keyring is locked or unlocking was canceled.</translation>
    </message>
    <message>
        <source>密钥服务没有完成请求，请确认钥匙环正在运行后重试</source>
        <translation>The secret service did not complete the request. Check that the keyring is running and try again.</translation>
    </message>
</context>
</TS>
