"""The official MCP TypeScript SDK from npm connects to the real endpoint, initializes,
lists the three tools and calls each over a seeded history. The SDK is installed with
npm into a folder of the build tree, once, and reused while its lock file is unchanged."""
import shutil
import subprocess
import sys

from mcp_server_support import TestServer, free_port, prepare_sdk

TOKEN = "sdk-client-token-0123456789abcdefghijklmnop"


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
