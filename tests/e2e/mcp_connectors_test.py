"""Connecting and disconnecting every agent tool under a temporary HOME writes and
removes exactly Vastel's entry and keeps every other byte of the file (read back with json
and tomllib); a file that holds the token is private (checked with stat); Claude Code runs
the "claude" program found on PATH, through the user's login profile or in nvm's folder (a
recording stub installed as npm does) with the documented arguments."""
import copy
import json
import os
import shutil
import subprocess
import sys
import tempfile
import tomllib

from mcp_server_support import check, outcome, server_program

URL = "http://127.0.0.1:39817/mcp"
TOKEN = "Xy_9-connector-token-abcdefghijklmnopqrstuv"


def write(path, text, mode=0o600):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def mode(path):
    """The permission bits as `stat` prints them ("600")."""
    return subprocess.run(["stat", "-c", "%a", path], capture_output=True, text=True, check=True).stdout.strip()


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
        check(f"{tool}: a file holding the token loses group and other access", mode(path) == "600", mode(path))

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
        check(f"{tool}: new file is private", mode(path) == "600", mode(path))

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
    check("codex: a file holding the token loses group and other access", mode(path) == "600", mode(path))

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


def check_modes(home, env):
    """A file that will hold the token is 0600 whatever its mode was; the folders made for
    it are 0700 and folders that already existed keep their mode; a disconnect does not
    widen anything."""
    for tool, path, _ in json_tools(home) + [("codex", os.path.join(home, ".codex", "config.toml"), None)]:
        folder = os.path.dirname(path)
        shutil.rmtree(os.path.join(home, ".config"), ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)
        run(env, "connect", tool, URL, TOKEN)
        check(f"{tool}: new folder is 0700", mode(folder) == "700", mode(folder))
        if tool == "claudeDesktop":
            config = os.path.join(home, ".config")
            check(f"{tool}: every folder made for it is 0700", mode(config) == "700", mode(config))
        check(f"{tool}: new file is 0600", mode(path) == "600", mode(path))

        os.chmod(folder, 0o755)
        for before in (0o644, 0o664, 0o640, 0o604, 0o400):
            os.chmod(path, before)
            run(env, "connect", tool, URL, TOKEN)
            expected = "%o" % (before & 0o700)
            check(f"{tool}: {before:o} becomes {expected}", mode(path) == expected, mode(path))
            os.chmod(path, 0o644)
        check(f"{tool}: an existing folder keeps its mode", mode(folder) == "755", mode(folder))
        os.chmod(path, 0o600)
        run(env, "disconnect", tool)
        check(f"{tool}: disconnect keeps the file private", mode(path) == "600", mode(path))


# Big integers, 1.0, exponents, duplicate keys, nesting, tabs, spaces before colons and
# escapes: everything a JSON library would rewrite.
ODD_JSON = """{
   "theme" :"dark",
\t"numbers": {"big": 12345678901234567890123, "neg": -9007199254740993, "float": 1.0, "exp": 1E+2, "tiny": 0.10},
  "dup": 1, "dup": 2,
  "mcpServers"  :  {
      "filesystem": { "command":"npx",  "args" : [ "-y","@mcp/fs" ] },
      "remote" : {"url":"https://mcp.example/x","headers":{"X-Key":"k\\"\\\\\\u00e9\\ud83d\\ude00"}},
      "remote": {"url": "dup"}
  },
  "nested": [[[{"a": [1.0, 2.50, {"b": null}, -0.0, 1e400]}]]],
  "unicode": "\u4e2d\u6587 \\u4e2d\\/"
}
"""
OLD_MEMBER = '"vastel" : { "url": "http://127.0.0.1:1/old", "headers": {"Authorization": "Bearer old"} }'


def exact(text):
    """The document as key/value pairs in order, with numbers as written, so that a
    changed number or a collapsed duplicate key shows."""
    return json.loads(text, object_pairs_hook=lambda pairs: ("object", pairs), parse_float=lambda n: ("float", n),
                      parse_int=lambda n: ("int", n), parse_constant=lambda n: ("constant", n))


def with_servers(document, change):
    """`document` (from exact()) with change() applied to the pairs of its last
    "mcpServers"."""
    kind, pairs = document
    index = max(i for i, (key, _) in enumerate(pairs) if key == "mcpServers")
    pairs = list(pairs)
    pairs[index] = ("mcpServers", ("object", change(list(pairs[index][1][1]))))
    return kind, pairs


def difference(before, after):
    """The bytes of `before` and of `after` that differ, between their common start and
    their common end."""
    prefix = 0
    while prefix < min(len(before), len(after)) and before[prefix] == after[prefix]:
        prefix += 1
    suffix = 0
    while suffix < min(len(before), len(after)) - prefix and before[-1 - suffix] == after[-1 - suffix]:
        suffix += 1
    return before[prefix:len(before) - suffix], after[prefix:len(after) - suffix]


def check_json_bytes(home, env):
    """Connecting inserts or replaces only Vastel's entry and disconnecting removes only
    it: every other byte stays, and the result still parses to the same entries."""
    path = os.path.join(home, ".cursor", "mcp.json")
    entry = ("object", [("headers", ("object", [("Authorization", f"Bearer {TOKEN}")])), ("url", URL)])
    with_old = ODD_JSON.replace('"remote": {"url": "dup"}', '"remote": {"url": "dup"},\n      ' + OLD_MEMBER)
    mid_old = ODD_JSON.replace('"filesystem"', OLD_MEMBER + ',\n      "filesystem"')
    cases = [
        ("odd spacing", ODD_JSON),
        ("old entry last", with_old),
        ("old entry first", mid_old),
        ("CRLF and tabs", ODD_JSON.replace("\n", "\r\n").replace("  ", "\t")),
        ("compact", '{"mcpServers":{"a":{"url":"x","n":1.0}},"big":100000000000000000001}'),
        ("empty servers", '{ "mcpServers" : { }, "x": 1.0 }\n'),
        ("no servers", '{\n    "x": 100000000000000000001,\n    "y": [1.0]\n}\n'),
        ("servers not an object", '{"mcpServers": "none", "z": 2.0}'),
        ("two vastel entries", '{"mcpServers": {' + OLD_MEMBER + ', "keep": {"n": 1.0}, ' + OLD_MEMBER + '}}'),
    ]
    for name, original in cases:
        write(path, original, mode=0o600)
        before = exact(original)

        result = run(env, "connect", "cursor", URL, TOKEN)
        with open(path, encoding="utf-8", newline="") as f:
            connected = f.read()
        check(f"json {name}: connect succeeds", result.returncode == 0, result.stdout)
        try:
            parsed = exact(connected)
        except ValueError as error:
            check(f"json {name}: connected file parses", False, f"{error}\n{connected}")
            continue

        removed, inserted = difference(original, connected)
        if '"vastel"' not in original and name != "servers not an object":
            check(f"json {name}: connect only inserts", removed == "", repr(removed))
            kind, pairs = before
            if any(k == "mcpServers" for k, _ in pairs):
                expected = with_servers(before, lambda p: p + [("vastel", entry)])
            else:
                expected = (kind, pairs + [("mcpServers", ("object", [("vastel", entry)]))])
        elif name == "servers not an object":
            check(f"json {name}: only the servers value changes", removed == '"none"', repr(removed))
            kind, pairs = before
            expected = (kind, [(k, ("object", [("vastel", entry)]) if k == "mcpServers" else v) for k, v in pairs])
        elif name == "two vastel entries":
            expected = ("object", [("mcpServers", ("object", [("keep", ("object", [("n", ("float", "1.0"))])),
                                                            ("vastel", entry)]))])
            check(f"json {name}: the other entry is untouched", '"keep": {"n": 1.0}' in connected, connected)
        else:
            check(f"json {name}: connect only replaces our entry", removed in OLD_MEMBER, repr(removed))
            kind, pairs = before
            index = max(i for i, (k, _) in enumerate(pairs) if k == "mcpServers")
            servers = [(k, entry if k == "vastel" else v) for k, v in pairs[index][1][1]]
            expected = with_servers(before, lambda p: servers)
        if name != "two vastel entries":
            check(f"json {name}: every other entry kept exactly", parsed == expected, f"{parsed}\n{expected}")
        else:
            check(f"json {name}: one entry of ours, the other kept", parsed == expected, parsed)

        run(env, "disconnect", "cursor")
        with open(path, encoding="utf-8", newline="") as f:
            disconnected = f.read()
        if '"vastel"' not in original and name not in ("no servers", "servers not an object", "empty servers"):
            check(f"json {name}: disconnect restores every byte", disconnected == original,
                  f"{disconnected!r}\n{original!r}")
        elif '"vastel"' in original and name != "two vastel entries":
            write(path, original, mode=0o600)
            run(env, "disconnect", "cursor")
            with open(path, encoding="utf-8", newline="") as f:
                disconnected = f.read()
            # Our member goes with the comma and line break that joined it to the others.
            expected_text = original.replace(OLD_MEMBER + ",\n      ", "", 1).replace(",\n      " + OLD_MEMBER, "", 1)
            check(f"json {name}: disconnect removes only our entry", disconnected == expected_text,
                  f"{disconnected!r}\n{expected_text!r}")
        parsed = exact(disconnected)
        kind, pairs = parsed
        servers = [v for k, v in pairs if k == "mcpServers"][-1]
        check(f"json {name}: no entry of ours left", all(k != "vastel" for k, _ in servers[1]), disconnected)


def fake_npm_install(bin_dir, log):
    """A "claude" installed as npm does it: a script run by "node", which must be found on
    the PATH that the program gives it."""
    write(os.path.join(bin_dir, "node"),
          "#!/usr/bin/python3\nimport json, sys\n"
          f"open({log!r}, 'a').write(json.dumps(sys.argv[2:]) + '\\n')\n"
          "sys.exit(1 if sys.argv[3] == 'remove' else 0)\n", mode=0o755)
    write(os.path.join(bin_dir, "claude"), "#!/usr/bin/env node\n// the Claude Code command line\n", mode=0o755)


def check_claude_lookup(home, env):
    """`claude` that only the user's login profile puts on PATH (npm prefix, nvm), or that
    sits in nvm's folder, is found and runs with "node" beside it."""
    add = ["mcp", "add", "--transport", "http", "--scope", "user", "vastel", URL, "--header", f"Authorization: Bearer {TOKEN}"]
    cases = [
        # login shell, where claude is, what the profile says
        ("/bin/bash", "tools/npm-prefix/bin", 'printf "Welcome!"\nexport PATH="$HOME/tools/npm-prefix/bin:$PATH"\n'),
        ("/bin/sh", "tools/npm-prefix/bin", 'export PATH="$HOME/tools/npm-prefix/bin:$PATH"\n'),
        ("/bin/bash", ".nvm/versions/node/v22.11.0/bin", ""),
    ]
    for shell, folder, profile in cases:
        name = f"claudeCode via {shell} in ~/{folder}"
        shutil.rmtree(os.path.join(home, "tools"), ignore_errors=True)
        shutil.rmtree(os.path.join(home, ".nvm"), ignore_errors=True)
        log = os.path.join(home, "claude-login.jsonl")
        if os.path.exists(log):
            os.remove(log)
        fake_npm_install(os.path.join(home, folder), log)
        write(os.path.join(home, ".profile"), profile)
        lookup_env = dict(env, PATH="/usr/bin:/bin", SHELL=shell)
        result = run(lookup_env, "connect", "claudeCode", URL, TOKEN)
        check(f"{name}: connect succeeds", result.returncode == 0, result.stdout + result.stderr)
        calls = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                calls = [json.loads(line) for line in f]
        check(f"{name}: remove then add", calls == [["mcp", "remove", "vastel", "--scope", "user"], add], calls)
    os.remove(os.path.join(home, ".profile"))
    shutil.rmtree(os.path.join(home, ".nvm"), ignore_errors=True)
    shutil.rmtree(os.path.join(home, "tools"), ignore_errors=True)


def main():
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_CONFIG_HOME", "XDG_DATA_HOME")}
        env["HOME"] = home
        env["LANGUAGE"] = "zh_CN"
        check_json_tools(home, env)
        check_codex(home, env)
        check_claude_code(home, env)
        check_modes(home, env)
        check_json_bytes(home, env)
        check_claude_lookup(home, env)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
