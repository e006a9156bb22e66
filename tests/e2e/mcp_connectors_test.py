"""Connecting and disconnecting every agent tool under a temporary HOME writes and
removes exactly Vastel's entry and keeps every other entry of the file (read back with
json and tomllib); Claude Code runs the "claude" program found on PATH (a recording stub)
with the documented arguments."""
import copy
import json
import os
import stat
import subprocess
import sys
import tempfile
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mcp_server_support import check, outcome, server_program  # noqa: E402

URL = "http://127.0.0.1:39817/mcp"
TOKEN = "Xy_9-connector-token-abcdefghijklmnopqrstuv"


def write(path, text, mode=0o600):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def run(env, *args):
    return subprocess.run([server_program(), *args], env=env, capture_output=True, text=True, timeout=60)


def json_tools(home):
    url_entry = {"url": URL, "headers": {"Authorization": f"Bearer {TOKEN}"}}
    desktop_entry = {
        "command": "npx",
        "args": ["-y", "mcp-remote", URL, "--allow-http", "--header", "Authorization:${VASTEL_AUTH}"],
        "env": {"VASTEL_AUTH": f"Bearer {TOKEN}"},
    }
    return [
        ("cursor", os.path.join(home, ".cursor", "mcp.json"), url_entry),
        ("workBuddy", os.path.join(home, ".workbuddy", "mcp.json"), url_entry),
        ("claudeDesktop", os.path.join(home, ".config", "Claude", "claude_desktop_config.json"), desktop_entry),
    ]


def check_json_tools(home, env):
    for tool, path, entry in json_tools(home):
        original = {
            "mcpServers": {"filesystem": {"command": "npx", "args": ["-y", "@mcp/fs", "/home"]},
                           "remote": {"url": "https://mcp.example/x", "headers": {"X-Key": "k\"\\\u00e9"}}},
            "theme": "dark",
            "nested": {"list": [1, 2.5, None, True, "\u4e2d\u6587"], "big": 12345678901234},
        }
        write(path, json.dumps(original, indent=2, ensure_ascii=False), mode=0o644)

        result = run(env, "connect", tool, URL, TOKEN)
        check(f"{tool}: connect succeeds", result.returncode == 0, result.stdout + result.stderr)
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        check(f"{tool}: our entry", data["mcpServers"].get("vastel") == entry, data["mcpServers"].get("vastel"))
        expected = copy.deepcopy(original)
        expected["mcpServers"]["vastel"] = entry
        check(f"{tool}: every other entry kept", data == expected, data)
        check(f"{tool}: permissions kept", stat.S_IMODE(os.stat(path).st_mode) == 0o644, oct(os.stat(path).st_mode))

        # Connecting again replaces our entry with the new token.
        result = run(env, "connect", tool, URL, TOKEN + "2")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        check(f"{tool}: reconnect replaces", json.dumps(data["mcpServers"]["vastel"]).count(TOKEN + "2") == 1, data)

        run(env, "disconnect", tool)
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        check(f"{tool}: disconnect restores the rest exactly", data == original, data)

        # No file: disconnecting creates nothing; connecting creates a private file.
        os.remove(path)
        run(env, "disconnect", tool)
        check(f"{tool}: disconnect without a file creates none", not os.path.exists(path))
        run(env, "connect", tool, URL, TOKEN)
        with open(path, encoding="utf-8") as f:
            check(f"{tool}: new file holds only our entry", json.load(f) == {"mcpServers": {"vastel": entry}})
        check(f"{tool}: new file is private", stat.S_IMODE(os.stat(path).st_mode) == 0o600, oct(os.stat(path).st_mode))

        # A file that does not parse is left alone and the connect fails clearly.
        write(path, "{ broken", mode=0o640)
        result = run(env, "connect", tool, URL, TOKEN)
        name = os.path.basename(path)
        check(f"{tool}: invalid file refused", result.returncode == 1 and result.stdout.strip() == f"{name} 不是有效的 JSON，未做修改",
              result.stdout)
        with open(path, encoding="utf-8") as f:
            check(f"{tool}: invalid file untouched", f.read() == "{ broken")


CODEX_ORIGINAL = '''# Codex configuration
model = "gpt-5-codex"
approval_policy = "on-request"

[mcp_servers.vastel]
url = "http://127.0.0.1:1/old"

[mcp_servers.vastel.env]
OLD = "1"

[mcp_servers.docs]
command = "npx"
args = [
  "-y",   # run without asking
  "docs-mcp",
]
notes = """
[mcp_servers.vastel]
this is text, not a table
"""

[profiles.fast]
model = "o4-mini"
'''


def check_codex(home, env):
    path = os.path.join(home, ".codex", "config.toml")
    write(path, CODEX_ORIGINAL, mode=0o640)
    original = tomllib.loads(CODEX_ORIGINAL)
    others = copy.deepcopy(original)
    del others["mcp_servers"]["vastel"]

    result = run(env, "connect", "codex", URL, TOKEN)
    check("codex: connect succeeds", result.returncode == 0, result.stdout)
    with open(path, "rb") as f:
        data = tomllib.load(f)
    check("codex: our table", data["mcp_servers"]["vastel"] == {"url": URL, "http_headers": {"Authorization": f"Bearer {TOKEN}"}},
          data["mcp_servers"].get("vastel"))
    rest = copy.deepcopy(data)
    del rest["mcp_servers"]["vastel"]
    check("codex: every other entry kept", rest == others, rest)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    check("codex: comments kept", "# run without asking" in text and text.startswith("# Codex configuration"))
    check("codex: permissions kept", stat.S_IMODE(os.stat(path).st_mode) == 0o640)

    run(env, "disconnect", "codex")
    with open(path, "rb") as f:
        data = tomllib.load(f)
    check("codex: disconnect removes only ours", data == others, data)

    os.remove(path)
    run(env, "disconnect", "codex")
    check("codex: disconnect without a file creates none", not os.path.exists(path))

    write(path, 'model = "unterminated\n')
    result = run(env, "connect", "codex", URL, TOKEN)
    check("codex: invalid file refused", result.returncode == 1 and "config.toml" in result.stdout, result.stdout)
    with open(path, encoding="utf-8") as f:
        check("codex: invalid file untouched", f.read() == 'model = "unterminated\n')


def check_claude_code(home, env):
    bin_dir = os.path.join(home, "stub-bin")
    log = os.path.join(home, "claude-calls.jsonl")
    write(os.path.join(bin_dir, "claude"),
          "#!/usr/bin/python3\nimport json, sys\n"
          f"open({log!r}, 'a').write(json.dumps(sys.argv[1:]) + '\\n')\n"
          "sys.exit(1 if sys.argv[2] == 'remove' else 0)\n", mode=0o700)
    stub_env = dict(env, PATH=bin_dir + os.pathsep + env["PATH"])

    result = run(stub_env, "connect", "claudeCode", URL, TOKEN)
    check("claudeCode: connect succeeds", result.returncode == 0, result.stdout)
    with open(log, encoding="utf-8") as f:
        calls = [json.loads(line) for line in f]
    check("claudeCode: remove then add", calls == [
        ["mcp", "remove", "vastel", "--scope", "user"],
        ["mcp", "add", "--transport", "http", "--scope", "user", "vastel", URL, "--header", f"Authorization: Bearer {TOKEN}"],
    ], calls)

    os.remove(log)
    run(stub_env, "disconnect", "claudeCode")
    with open(log, encoding="utf-8") as f:
        calls = [json.loads(line) for line in f]
    check("claudeCode: disconnect removes", calls == [["mcp", "remove", "vastel", "--scope", "user"]], calls)

    result = run(dict(env, PATH="/usr/bin:/bin"), "connect", "claudeCode", URL, TOKEN)
    check("claudeCode: missing command reported", result.returncode == 1 and result.stdout.strip() == "未找到命令行工具，请先安装",
          result.stdout)


def main():
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME")}
        env["HOME"] = home
        env["LANGUAGE"] = "zh_CN"
        check_json_tools(home, env)
        check_codex(home, env)
        check_claude_code(home, env)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
