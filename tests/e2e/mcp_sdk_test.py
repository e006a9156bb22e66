"""The official MCP TypeScript SDK from npm connects to the real endpoint, initializes,
lists the three tools and calls each over a seeded history. The SDK is installed with
npm into a folder of the build tree, once, and reused while its lock file is unchanged."""
import fcntl
import filecmp
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mcp_server_support import TestServer, free_port  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mcp-sdk")
TOKEN = "sdk-client-token-0123456789abcdefghijklmnop"


def prepare_sdk():
    """The SDK's folder, brought up to date. Two tests that use it may run at once: one
    lock serializes the install, and a file is replaced whole and only when it changed,
    so that node never reads one half written."""
    folder = os.path.join(os.environ["VASTEL_BUILD_DIR"], "e2e-npm", "mcp-sdk")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "..", "mcp-sdk.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        installed = os.path.isdir(os.path.join(folder, "node_modules", "@modelcontextprotocol", "sdk"))
        current = True
        for name in ["package.json", "package-lock.json"] + [n for n in os.listdir(HERE) if n.endswith(".mjs")]:
            source, target = os.path.join(HERE, name), os.path.join(folder, name)
            if os.path.exists(target) and filecmp.cmp(source, target, shallow=False):
                continue
            current = current and not name.startswith("package")
            shutil.copyfile(source, target + ".new")
            os.replace(target + ".new", target)
        if not (installed and current):
            subprocess.run(["npm", "install", "--no-audit", "--no-fund"], cwd=folder, check=True, timeout=400)
    return folder


def main():
    if not shutil.which("node") or not shutil.which("npm"):
        print("node or npm missing; skipped")
        return 77
    folder = prepare_sdk()
    port = free_port()
    with TestServer(port, {"sdk": TOKEN}) as server:
        server.wait_running(port)
        result = subprocess.run(["node", "client.mjs", f"http://127.0.0.1:{port}/mcp", TOKEN], cwd=folder, timeout=120)
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
