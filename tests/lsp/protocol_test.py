#!/usr/bin/env python3
"""bvxlsp spoken to over pipes: the framing, every method, malformed input, a document
closed and reopened, a document of 64 MiB, and 1,000 edits in a row with memory flat.
Run as: protocol_test.py BVXLSP [--sanitized]; a build with the sanitizers holds freed
memory back for a while, so there memory is not measured."""
import json
import os
import select
import subprocess
import sys
import tempfile
import time

SERVER = sys.argv[1]
SANITIZED = "--sanitized" in sys.argv[2:]

INSTRUMENTS = "lead\nwaveform 2, 0\n{\nnoteoff\nend\n}\n\npad\ntuning 1.0\n{\nend\n}\n"
MELODY = "main 8\n{\nusing lead\na.4 30\ncall riff\nend\n}\n"
RIFF = "riff\n{\nusing pad\nc.5 12 ; é\nreturn\n}\n"
PROJECT = "# the song\ntick-rate 50\nbvxc -Wall '$4000' song.mus instruments.txt melody.txt riff.txt\n"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)


class Client:
    def __init__(self, folder):
        self.process = subprocess.Popen([SERVER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=folder)
        self.buffer = b""
        self.notifications = []
        self.next_id = 0

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def read(self, timeout=20):
        """The next message, or None when none comes in time."""
        deadline = time.time() + timeout
        while True:
            header_end = self.buffer.find(b"\r\n\r\n")
            if header_end >= 0:
                header = self.buffer[:header_end].decode()
                length = int(header.split("Content-Length: ")[1].split("\r\n")[0])
                start = header_end + 4
                if len(self.buffer) >= start + length:
                    body = self.buffer[start:start + length]
                    self.buffer = self.buffer[start + length:]
                    return json.loads(body)
            left = deadline - time.time()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.process.stdout.fileno(), 1 << 16)
            if not chunk:
                return None
            self.buffer += chunk

    def answer(self, request_id, timeout=20):
        while True:
            message = self.read(timeout)
            if message is None:
                return None
            if message.get("id") == request_id and "method" not in message:
                return message
            self.notifications.append(message)

    def request(self, method, params=None, timeout=20):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return self.answer(self.next_id, timeout)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def diagnostics(self, uri, timeout=20):
        """The next diagnostics published for `uri`."""
        for i, message in enumerate(self.notifications):
            if message.get("method") == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == uri:
                del self.notifications[i]
                return message["params"]["diagnostics"]
        while True:
            message = self.read(timeout)
            if message is None:
                return None
            if message.get("method") == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == uri:
                return message["params"]["diagnostics"]
            self.notifications.append(message)

    def memory_kib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


def start(folder, encodings=None):
    client = Client(folder)
    capabilities = {"general": {"positionEncodings": encodings}} if encodings else {}
    answer = client.request("initialize", {"processId": None, "rootUri": None,
                                           "capabilities": capabilities})
    client.notify("initialized", {})
    return client, answer


def uri_of(folder, name):
    return "file://" + os.path.join(folder, name)


def open_document(client, folder, name, text, version=1):
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri_of(folder, name), "languageId": "bvx", "version": version, "text": text}})


def at(folder, name, line, character):
    return {"textDocument": {"uri": uri_of(folder, name)},
            "position": {"line": line, "character": character}}


def song_folder():
    folder = tempfile.mkdtemp()
    for name, text in [("instruments.txt", INSTRUMENTS), ("melody.txt", MELODY),
                       ("riff.txt", RIFF), ("bvxc.project", PROJECT)]:
        with open(os.path.join(folder, name), "w") as file:
            file.write(text)
    return folder


def test_methods():
    folder = song_folder()
    client, answer = start(folder)
    capabilities = answer["result"]["capabilities"]
    check(capabilities["positionEncoding"] == "utf-16", "UTF-16 unless the client offers UTF-8")
    check(capabilities["textDocumentSync"]["change"] == 1, "full document sync")
    melody = uri_of(folder, "melody.txt")
    open_document(client, folder, "melody.txt", MELODY.replace("call riff", "call rif"))
    diagnostics = client.diagnostics(melody)
    check(diagnostics is not None and len(diagnostics) == 1, "one diagnostic for the bad call")
    if diagnostics:
        first = diagnostics[0]
        check(first["range"]["start"] == {"line": 4, "character": 5}, "at the label's column")
        check(first["range"]["end"] == {"line": 4, "character": 8}, "over the label")
        check("did you mean 'riff'" in first["message"], "with the hint")
    # A full change that mends it clears the diagnostics.
    client.notify("textDocument/didChange", {"textDocument": {"uri": melody, "version": 2},
                                             "contentChanges": [{"text": MELODY}]})
    check(client.diagnostics(melody) == [], "cleared once mended")

    hover = client.request("textDocument/hover", at(folder, "melody.txt", 3, 1))["result"]
    value = hover["contents"]["value"] if hover else ""
    check("$4" in value and "440 Hz" in value and "setting" in value, "note hover: " + value)
    check("30 ticks, 0.6 s at 50 ticks a second" in value, "duration at the project's rate")
    hover = client.request("textDocument/hover", at(folder, "melody.txt", 2, 7))["result"]
    check(hover and "instrument `lead`" in hover["contents"]["value"], "using hover")

    definition = client.request("textDocument/definition", at(folder, "melody.txt", 4, 6))
    check(definition["result"] == [{"uri": uri_of(folder, "riff.txt"), "range": {
        "start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 4}}}],
        "call to its block in another track source")
    hover = client.request("textDocument/hover", at(folder, "melody.txt", 4, 6))["result"]
    check(hover and "block `riff`, 6 bytes" in hover["contents"]["value"] and
          "one pass takes 12 ticks, 0.24 s" in hover["contents"]["value"],
          "call hover: %s" % hover)
    definition = client.request("textDocument/definition", at(folder, "melody.txt", 2, 7))
    check(definition["result"] and definition["result"][0]["uri"] ==
          uri_of(folder, "instruments.txt"), "using to its definition")
    references = client.request("textDocument/references", dict(
        at(folder, "melody.txt", 2, 7), context={"includeDeclaration": True}))["result"]
    check(len(references) == 2, "lead: its definition and its using")

    items = client.request("textDocument/completion", at(folder, "melody.txt", 2, 6))["result"]
    labels = [item["label"] for item in items["items"]]
    check(labels == ["lead", "pad"], "instruments after using: %s" % labels)
    items = client.request("textDocument/completion", at(folder, "melody.txt", 3, 0))["result"]
    labels = [item["label"] for item in items["items"]]
    check("call" in labels and "c." in labels, "commands and notes at a statement's start")

    symbols = client.request("textDocument/documentSymbol",
                             {"textDocument": {"uri": melody}})["result"]
    check([(s["name"], s["detail"]) for s in symbols] == [("main", "10 bytes")],
          "blocks with their sizes: %s" % symbols)

    # A request for a document that is not open, an unknown method, a notification
    # nobody knows.
    closed = client.request("textDocument/hover", at(folder, "riff.txt", 0, 0))
    check(closed.get("error", {}).get("code") == -32602, "a closed document: invalid params")
    unknown = client.request("textDocument/rename", at(folder, "melody.txt", 0, 0))
    check(unknown.get("error", {}).get("code") == -32601, "an unknown method")
    client.notify("$/cancelRequest", {"id": 99})
    client.notify("workspace/somethingElse", {})

    # The project file edited in the editor: its lines' problems are its diagnostics, and
    # the sources are checked again by it.
    project = uri_of(folder, "bvxc.project")
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": project, "languageId": "bvxc-project", "version": 1,
        "text": PROJECT.replace("tick-rate 50", "tick-rate fast")}})
    diagnostics = client.diagnostics(project)
    check(diagnostics and diagnostics[0]["range"]["start"]["line"] == 1 and
          "tick-rate" in diagnostics[0]["message"], "the project file's problem: %s" % diagnostics)
    hover = client.request("textDocument/hover", at(folder, "melody.txt", 3, 1))["result"]
    check(hover and "at 60 ticks a second" in hover["contents"]["value"], "the rate it gives now")
    client.notifications.clear()  # what the checks before the answer published

    # Closed, then opened again: diagnostics come back.
    client.notify("textDocument/didClose", {"textDocument": {"uri": melody}})
    check(client.diagnostics(melody) == [], "diagnostics cleared on close")
    gone = client.request("textDocument/documentSymbol", {"textDocument": {"uri": melody}})
    check("error" in gone, "no symbols of a closed document")
    open_document(client, folder, "melody.txt", MELODY.replace("a.4 30", "x.4 30"), 3)
    diagnostics = client.diagnostics(melody)
    check(diagnostics and diagnostics[0]["range"]["start"]["line"] == 3, "reopened: checked")

    check(client.request("shutdown")["result"] is None, "shutdown")
    after = client.request("textDocument/hover", at(folder, "melody.txt", 0, 0))
    check(after.get("error", {}).get("code") == -32600, "requests after shutdown")
    client.notify("exit", None)
    check(client.process.wait(10) == 0, "exit after shutdown: status 0")


def test_malformed():
    folder = song_folder()
    client, _ = start(folder)
    bodies = [b"{not json", b"[1,2]", b'{"jsonrpc":"2.0","id":{},"method":"x"}', b"\xff\xfe"]
    for body in bodies:
        client.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        answer = client.read()
        check(answer and "error" in answer and answer["id"] is None,
              "an error answer to %r" % body)
    # A header without a length, a length too long, bytes that are no header: passed
    # over, and the next message is read.
    client.write(b"Content-Type: x\r\n\r\n{}")
    client.write(b"garbage\r\n")
    check(client.request("shutdown") is not None, "found its feet after bad headers")
    # Two messages in one write, one split across writes, a lower-case header.
    body = json.dumps({"jsonrpc": "2.0", "id": 50, "method": "shutdown"}).encode()
    framed = b"content-length: %d\r\n\r\n" % len(body) + body
    client.write(framed + framed[:10])
    client.write(framed[10:])
    check(client.answer(50) is not None and client.answer(50) is not None, "framing")
    # A request before initialize, in a second server.
    early = Client(folder)
    check(early.request("textDocument/hover", at(folder, "x.txt", 0, 0))["error"]["code"] ==
          -32002, "not initialized")
    early.process.stdin.close()
    check(early.process.wait(10) == 1, "the end of input without shutdown: status 1")


def test_edits_and_bounds():
    folder = song_folder()
    client, _ = start(folder, ["utf-8"])
    riff = uri_of(folder, "riff.txt")
    text = RIFF.replace("using pad", "using 𝄞pad")
    open_document(client, folder, "riff.txt", text)
    diagnostics = client.diagnostics(riff)
    check(diagnostics and diagnostics[0]["range"]["end"]["character"] == 6 + 7,
          "UTF-8 columns: %s" % diagnostics)
    # A change out of range is passed over: the document stays as it was.
    client.notify("textDocument/didChange", {"textDocument": {"uri": riff, "version": 2},
        "contentChanges": [{"range": {"start": {"line": 90, "character": 0},
                                      "end": {"line": 91, "character": 0}}, "text": "x"}]})
    symbols = client.request("textDocument/documentSymbol", {"textDocument": {"uri": riff}})
    check(symbols["result"][0]["name"] == "riff", "unchanged by a change out of range")

    # 1,000 edits in a row, each a ranged change; memory stays flat.
    melody = uri_of(folder, "melody.txt")
    open_document(client, folder, "melody.txt", MELODY)
    client.request("textDocument/documentSymbol", {"textDocument": {"uri": melody}})
    before = 0
    for edit in range(1000):
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": melody, "version": edit + 2},
            "contentChanges": [{"range": {"start": {"line": 3, "character": 4},
                                          "end": {"line": 3, "character": 6}},
                                "text": str(10 + edit % 90)}]})
        if edit % 50 == 49:
            client.request("textDocument/hover", at(folder, "melody.txt", 3, 0))
        if edit == 199:
            before = client.memory_kib()
    hover = client.request("textDocument/hover", at(folder, "melody.txt", 3, 0))["result"]
    after = client.memory_kib()
    check(hover and "%d ticks" % (10 + 999 % 90) in hover["contents"]["value"],
          "the last edit is the one checked")
    check(SANITIZED or after - before < 4096,
          "memory flat over 1,000 edits: %d KiB, then %d KiB" % (before, after))

    # A document past 64 MiB: refused as bvxc refuses such a source, and the server
    # answers on.
    huge_uri = uri_of(folder, "huge.txt")
    huge = "main 8\n{\n" + ("; " + "y" * 1022 + "\n") * 65537
    open_document(client, folder, "huge.txt", huge)
    diagnostics = client.diagnostics(huge_uri, timeout=240)
    check(diagnostics and "larger than 64 MiB" in diagnostics[0]["message"],
          "a document past 64 MiB: %s" % diagnostics)
    answer = client.request("textDocument/hover", at(folder, "melody.txt", 3, 0))
    check(answer is not None and "result" in answer, "still answering after 64 MiB")
    client.request("shutdown")
    client.notify("exit", None)
    check(client.process.wait(30) == 0, "exit")


def test_assumed_songs():
    """Without a project file: a track with the one instrument source of its folder, an
    effects source alone, each with a note of the song assumed."""
    folder = tempfile.mkdtemp()
    sources = [("ins.txt", "lead\nwaveform 2, 0\n{\nend\n}\n"),
               ("t.txt", "main 8\n{\nusing lead\na.4 10\nend\n}\n"),
               ("fx.txt", "zap 10\nwaveform 1\n{\nrest 2\nend\n}\n")]
    for name, text in sources:
        with open(os.path.join(folder, name), "w") as file:
            file.write(text)
    client, _ = start(folder)
    for name, text in sources[1:]:
        open_document(client, folder, name, text)
    for name, assumed in [("t.txt", "with ins.txt, the one instrument source of its folder"),
                          ("fx.txt", "checked alone as a sound-effect source")]:
        diagnostics = client.diagnostics(uri_of(folder, name))
        check(diagnostics and assumed in diagnostics[0]["message"] and
              diagnostics[0]["severity"] == 3, "%s: %s" % (name, diagnostics))
    hover = client.request("textDocument/hover", at(folder, "t.txt", 3, 0))["result"]
    check(hover and "(`lead`)" in hover["contents"]["value"], "the folder's instrument")
    hover = client.request("textDocument/hover", at(folder, "fx.txt", 3, 0))["result"]
    check(hover and "`$0011`  01 02" in hover["contents"]["value"], "built for $0000: %s" % hover)
    client.request("shutdown")
    client.notify("exit", None)


for test in (test_methods, test_malformed, test_edits_and_bounds, test_assumed_songs):
    test()
if failures:
    sys.exit(1)
print("bvxlsp: the protocol holds")
