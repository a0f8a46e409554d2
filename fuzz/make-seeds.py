#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from the tests: the scenario fixtures, the text
literals of the unit tests, and tool calls taken from the tool tests. Run it again after tests
change; libFuzzer adds what it finds in its own working corpus, not here."""

import hashlib
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
UNIT = ROOT / "tests" / "unit"
CORPUS = ROOT / "fuzz" / "corpus"


def raw_literals(path):
    """The C++ raw string literals R"(...)" of a file, verbatim."""
    return re.findall(r'R"\((.*?)\)"', path.read_text(), re.S)


def plain_literals(path):
    """The ordinary string literals of a file, with the escapes Python reads alike."""
    out = []
    for lit in re.findall(r'(?<![R\w])"((?:[^"\\\n]|\\.)*)"', path.read_text()):
        try:
            out.append(json.loads('"' + lit + '"'))
        except ValueError:
            pass
    return out


def write(target, seeds):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    seen = set()
    for seed in seeds:
        data = seed.encode() if isinstance(seed, str) else seed
        if data in seen or len(data) > 4096:
            continue
        seen.add(data)
        (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)
    print(f"{target}: {len(seen)} seeds")


def rpc(i, method, params=None):
    message = {"jsonrpc": "2.0", "id": i, "method": method}
    if params is not None:
        message["params"] = params
    return message


def call(i, name, arguments=None):
    return rpc(i, "tools/call", {"name": name, "arguments": arguments or {}})


def line(message):
    return json.dumps(message, ensure_ascii=False, separators=(",", ":")) + "\n"


# --- server_line: protocol lines and tool calls as the tests send them
SESSION = [
    call(1, "list_windows"),
    call(2, "select_window", {"app": "Text Editor"}),
]
TOOL_CALLS = [
    ("check_access", {}), ("check_access", {"prompt": True}),
    ("list_windows", {}), ("list_windows", {"app_filter": "COM.EXAMPLE.CORV"}),
    ("list_windows", {"app_filter": 3}),
    ("select_window", {"window_id": "w1"}),
    ("select_window", {"app": "corvane", "title_contains": "IPHONE"}),
    ("select_window", {"window_id": "w1", "app": "corvane"}), ("select_window", {"app": []}),
    ("release_window", {}),
    ("type_text", {"text": "Hi!\n"}), ("type_text", {"text": "café"}),
    ("type_text", {"text": "a\r\nb\r\n", "per_key_delay_ms": 0}), ("type_text", {"text": ""}),
    ("press_keys", {"keys": "cmd+a"}),
    ("press_keys", {"keys": [" Enter ", "cmd+shift+T", "+"], "delay_ms": 5, "repeat": 2}),
    ("hold_key", {"key": "A", "modifiers": ["cmd"]}),
    ("hold_key", {"key": "Left", "modifiers": ["shift"], "duration_ms": 1}),
    ("launch_ios_app", {"app_name": " Maps\n", "settle_ms": 0}),
    ("launch_ios_app", {"app_name": "It's"}),
    ("release_modifiers", {}),
]
server = [
    line(rpc(1, "initialize", {"protocolVersion": "2025-06-18", "clientInfo": {"name": "t"}})),
    line(rpc(2, "ping")), line(rpc(0, "tools/list")), line(rpc("x", "resources/list")),
    line(call(3, "missing")), line(rpc(4, "tools/call", {"name": 7})),
    "{\n", "42\n", "[]\n", '[{"id":1,"method":"ping"},{"method":"ping"}]\n',
    # a byte that is not UTF-8, a CR LF line end
    b'\t{"id":2,"method":"tools/call",'
    b'"params":{"name":"type_text","arguments":{"text":"a\xff/b"}}}\r\n',
]
server += [line(call(5, name, args)) for name, args in TOOL_CALLS]
server += [line(SESSION + [call(3, name, args)]) for name, args in TOOL_CALLS]
write("server_line", server)

# --- json_client: configuration files from the JSON client tests
write("json_client", [s for s in raw_literals(UNIT / "JsonClientTest.cpp") if "{" in s]
      + ["", "  \n", "[]", "{\"mcpServers\": {\"a\": {\"command\": 1e308}}}"])

# --- codex_client: a command, a NUL byte, then config.toml
codex_test = UNIT / "CodexClientTest.cpp"
tomls = [s for s in plain_literals(codex_test) if "[" in s or "=" in s]
tomls.append("model = \"o3\"  # mine\n\n[mcp_servers.a]\ncommand = \"a\"\n\n"
             "[mcp_servers.corvane-mcp]\ncommand = \"/old\"\n# note\n\n"
             "[mcp_servers.b]\ncommand = \"b\"\n\n\n")
commands = ["/opt/corvane/bin/corvane-mcp", '/tmp/a "b"\\c', "/x #y", "line\nbreak", "tab\t\u00e9"]
write("codex_client", tomls + [c + "\0" + t for c, t in zip(commands, tomls)]
      + raw_literals(codex_test))

# --- keys: key names and chords from the key tests
write("keys", [s for s in plain_literals(UNIT / "KeysTest.cpp") if len(s) < 40])

# --- scenario_file: the fixtures and the scenario literals of the scenario file tests
scenarios = [p.read_text() for p in sorted((ROOT / "tests" / "fixtures").glob("*.json"))]
scenarios += [s for s in raw_literals(UNIT / "SimScenarioFileTest.cpp")
              if s.lstrip().startswith("{")]
write("scenario_file", scenarios)
