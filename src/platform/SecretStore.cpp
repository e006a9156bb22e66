/*
 * Maps each failure of a secret-store call to a localized sentence for the user; success gives an
 * empty text.
 */
#include "platform/SecretStore.h"

#include "settings/Localization.h"

QString SecretStore::describe(const Outcome &outcome)
{
    switch (outcome.failure) {
    case Failure::none:
        return {};
    case Failure::noService:
        return Localization::text("未找到系统的密钥服务，密钥无法保存或读取；请安装并启动 GNOME 钥匙环（gnome-keyring）或 KWallet");
    case Failure::denied:
        return Localization::text("密钥服务拒绝了访问：钥匙环已锁定或解锁被取消");
    case Failure::other:
        // Shares the general message below with any value outside the enum.
        break;
    }
    return Localization::text("密钥服务没有完成请求，请确认钥匙环正在运行后重试");
}
