#!/usr/bin/env python3
"""Exports banks with the built program and reads each export with a reader
that is not ours: GIFT with gift-pegjs (an independent GIFT parser, run by
node), CSV with Python's csv module, Aiken with a strict reader of the
format's published rules written here. Every question exported must come
back as the bank holds it, and every question left out must be said so.

The banks: those of the exchange and bank-reader fuzz corpora (bank files
cut at "|||", or import files imported first), and the hard cases below.

  interchange_test.py TALNO NODE_MODULES CORPUS_FOLDER
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

TALNO, NODE_MODULES, CORPUS = sys.argv[1:4]
HERE = os.path.dirname(os.path.abspath(__file__))
BANK_FILES = ["tfquest.dat", "mcquest.dat", "mcchoice.001", "mcchoice.002",
              "mcchoice.003"]

# Texts that are easy to get wrong: blanks at the edges, empty and blank
# choices, every special character of the formats, accented letters, the
# longest typed line, format markers and weights inside texts.
HARD_BANK = [
    b"T The sun is a star.\r\nF  one blank before, one after \r\nT \r\n"
    b"F 1 = 1: {x} ~ #2 \\ \"q\", ok // not a comment\r\n"
    b"T Caf\x82 \x9b\xe1 \xff\r\nF " + b"w" * 126 + b"\r\nT ::x:: {T}\r\n",
    b"3 b Which is even?\r\n5 e Where is the \x82t\x82?\r\n4 a  edge \r\n"
    b"3 c Empty choices\r\n4 d Specials {=~#:\\} -> %50% [html]\r\n"
    b"3 a [html] marked\r\n3 b Weights\r\n",
    b"1\r\n2\r\n3\r\n\r\n \r\nx\r\na\r\nb\r\nc\r\n%50% half\r\n50%\r\nc\r\n",
    b" edge\r\nB \r\n\r\nD\r\n=\r\n~\r\n{}\r\n\\\\\r\n",
    b"a\r\nb,c\r\n\"d\"\r\n\x85 c\x93t\x82\r\n\r\n",
]

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def lines_of(data):
    """The lines of a bank file as the program reads them: up to the first
    character 26, each ended by a CR (one LF after it dropped), a last line
    without its CR counted when it holds anything."""
    data = data.split(b"\x1a", 1)[0]
    lines = []
    while data:
        cr = data.find(b"\r")
        if cr < 0:
            lines.append(data)
            break
        lines.append(data[:cr])
        data = data[cr + 1:]
        if data.startswith(b"\n"):
            data = data[1:]
    return lines


def simple_bank(folder):
    """The bank's questions read by the rules of the bank files, as
    (kind, code, answer, text, choices), or None for a bank whose lines are
    not all of the plain form (a reader's corner the fuzzers probe)."""
    def read(name):
        try:
            with open(os.path.join(folder, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""
    questions = []
    for code, line in enumerate(lines_of(read("tfquest.dat")), 1):
        if not line or len(line) > 200:
            return None
        text = line[1:]
        questions.append(("tf", code, chr(line[0]),
                          (text[1:] if text.startswith(b" ") else text)
                          .decode("cp437"), []))
    choice_lines = [lines_of(read(name)) for name in BANK_FILES[2:]]
    used = [0, 0, 0]
    for code, line in enumerate(lines_of(read("mcquest.dat")), 1):
        match = re.fullmatch(rb"([3-5]) (.)(.*)", line, re.S)
        if match is None or len(line) > 200:
            return None
        count = int(match.group(1))
        group = choice_lines[count - 3][used[count - 3]:used[count - 3] + count]
        used[count - 3] += count
        if len(group) < count:
            return None
        text = match.group(3)
        questions.append(("mc", code, match.group(2).decode("cp437"),
                          (text[1:] if text.startswith(b" ") else text)
                          .decode("cp437"),
                          [c.decode("cp437") for c in group]))
    return questions


def export(folder, fmt):
    kind = "mc" if fmt == "aiken" else "both"
    run = subprocess.run([TALNO, "export", "--format", fmt, "--kind", kind,
                          folder], capture_output=True)
    left_out = set()
    for line in run.stderr.decode("utf-8", "replace").splitlines():
        match = re.match(r"talno export: (tfquest|mcquest)\.dat line (\d+) "
                         r"left out: ", line)
        if match is None:
            return None, None, run
        left_out.add(("tf" if match.group(1) == "tfquest" else "mc",
                      int(match.group(2))))
    return run.stdout, left_out, run


def expected(bank, left_out, fmt):
    return [q for q in bank if (q[0], q[1]) not in left_out and
            (fmt != "aiken" or q[0] == "mc")]


def check_csv(where, text, bank, left_out):
    rows = list(csv.reader(io.StringIO(text.decode("utf-8"), newline="")))
    if not rows or rows[0] != ["kind", "code", "answer", "question",
                               "choice a", "choice b", "choice c",
                               "choice d", "choice e"]:
        return fail(where, f"the header row is {rows[:1]}")
    got = []
    for row in rows[1:]:
        if len(row) != 9:
            return fail(where, f"a row of {len(row)} fields: {row}")
        got.append((row[0], int(row[1]), row[2], row[3], row[4:]))
    if bank is None:
        return
    want = [(k, c, a, t, ch + [""] * (5 - len(ch)))
            for k, c, a, t, ch in expected(bank, left_out, "csv")]
    if got != want:
        fail(where, f"csv read {got[:3]}... for {want[:3]}...")


def check_gift(where, text, bank, left_out):
    if not text:
        # No question to write: gift-pegjs refuses a file without one, and
        # there is nothing in it for any reader.
        if bank:
            if expected(bank, left_out, "gift"):
                fail(where, "an empty export of a bank with questions")
        return
    with tempfile.NamedTemporaryFile("wb", suffix=".gift") as f:
        f.write(text)
        f.flush()
        run = subprocess.run(["node", os.path.join(HERE, "gift_peer.js"),
                              NODE_MODULES, f.name], capture_output=True)
    if run.returncode != 0:
        return fail(where, "node: " + run.stderr.decode()[-300:])
    read = json.loads(run.stdout)
    if "error" in read:
        return fail(where, "gift-pegjs refused it: " + read["error"])
    got = []
    for q in read["questions"]:
        kind = {"TF": "tf", "MC": "mc"}.get(q["type"], q["type"])
        code = int(q["title"].split()[1])
        if kind == "tf":
            got.append((kind, code, "T" if q["isTrue"] else "F", q["stem"],
                        []))
        else:
            right = [i for i, c in enumerate(q["choices"]) if c["correct"]]
            weights = [c["weight"] for c in q["choices"] if c["weight"]]
            answer = chr(ord("a") + right[0]) if len(right) == 1 else "?"
            got.append((kind, code, answer if not weights else "weighted",
                        q["stem"], [c["text"] for c in q["choices"]]))
    if bank is None:
        if len(got) != text.count(b"\n::"):
            fail(where, f"gift-pegjs read {len(got)} questions")
        return
    # GIFT readers drop the blanks around a text.
    want = [(k, c, a, t.strip(), [x.strip() for x in ch])
            for k, c, a, t, ch in expected(bank, left_out, "gift")]
    if got != want:
        diff = [(g, w) for g, w in zip(got, want) if g != w][:2]
        fail(where, f"gift-pegjs read {len(got)} questions for {len(want)};"
                    f" first differences {diff}")


def read_aiken(text):
    """A strict Aiken reader: questions separated by blank lines, each a
    question line, choice lines "A. text" or "A) text" in order, and
    "ANSWER: X"."""
    questions = []
    for block in re.split(r"\n\n+", text.rstrip("\n")):
        if not block:
            continue
        lines = block.split("\n")
        choices = []
        for i, line in enumerate(lines[1:-1]):
            match = re.fullmatch(r"([A-Z])[.)] (.*)", line, re.S)
            if match is None or match.group(1) != chr(ord("A") + i):
                raise ValueError(f"not a choice line: {line!r}")
            choices.append(match.group(2))
        answer = re.fullmatch(r"ANSWER: ([A-Z])", lines[-1])
        if answer is None or ord(answer.group(1)) - ord("A") >= len(choices):
            raise ValueError(f"not an answer line: {lines[-1]!r}")
        questions.append((lines[0], answer.group(1).lower(), choices))
    return questions


def check_aiken(where, text, bank, left_out):
    try:
        got = read_aiken(text.decode("utf-8"))
    except ValueError as error:
        return fail(where, f"aiken: {error}")
    if bank is None:
        return
    want = [(t, a, ch) for _, _, a, t, ch in expected(bank, left_out, "aiken")]
    if got != want:
        fail(where, f"aiken read {got[:2]}... for {want[:2]}...")


def check_folder(where, folder):
    bank = simple_bank(folder)
    checked = 0
    for fmt, check in (("csv", check_csv), ("gift", check_gift),
                       ("aiken", check_aiken)):
        text, left_out, run = export(folder, fmt)
        if text is None:
            if run.returncode in (100, 106):  # a bank its reader refuses
                return 0
            if b"no question bank" in run.stderr:
                continue  # none of this format's kinds
            fail(f"{where} {fmt}", "export said " + run.stderr.decode()[-200:])
            continue
        check(f"{where} {fmt}", text, bank, left_out)
        checked += 1
    return checked


def banks():
    """(name, files) for every bank checked: a dict of bank files, or an
    import file to make the bank from."""
    yield "hard bank", dict(zip(BANK_FILES, HARD_BANK))
    for target in ("exchange_fuzzer", "question_reader_fuzzer"):
        folder = os.path.join(CORPUS, target)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            if b"|||" in data or target == "question_reader_fuzzer":
                pieces = (data.split(b"|||") + [b""] * 5)[:5]
                yield f"{target}/{name}", dict(zip(BANK_FILES, pieces))
            else:
                yield f"{target}/{name}", {"import." + name: data}


def main():
    count = 0
    for name, files in banks():
        with tempfile.TemporaryDirectory() as folder:
            for file, data in files.items():
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(data)
            for file in files:
                if file.startswith("import."):
                    subprocess.run([TALNO, "import", "--skip-invalid",
                                    "--format", file.split(".")[1], file],
                                   cwd=folder, capture_output=True)
            count += check_folder(name, folder)
    for failure in failures:
        print("FAIL", failure)
    print(f"interchange: {count} exports read by the peer readers, "
          f"{len(failures)} failures")
    return 1 if failures or count == 0 else 0


sys.exit(main())
