#!/usr/bin/env python3
"""How often whichjoin says a text is joined already, and so advises nothing.

whichjoin_joined.py BIN DIR...

Over the wrapped books (*.TXT, CP866) of each DIR, as they are and in
UTF-8: the books themselves (never joined), and the results of the tools on
them (on a CR LF copy: gapjoin, indjoin-screen, lenjoin at 0, at the wrap
width less 8 and at the advised limit), split into those that joined a
third of the lines or more and those that joined fewer (partly joined);
and the fortunes of fortunes-ru joined one paragraph to a line (a
paragraph of a fortune ends where a line begins with a dash or a blank),
with their wrapped originals. Exits 1 when a wrapped text is said joined,
or a result that joined a third of the lines is not.
"""
import collections
import concurrent.futures
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

FORTUNES = "/usr/share/games/fortunes/ru"


def advice(bindir, path):
    out = subprocess.run([os.path.join(bindir, "whichjoin"), "--json", path],
                         capture_output=True, check=True).stdout
    return json.loads(out)


def text_lines(data, encoding):
    text = data.decode(encoding, errors="replace").replace("\r\n", "\n").replace("\r", "\n")
    return sum(1 for line in text.split("\n") if line.strip(" "))


def result_of(bindir, tool, path, limit=None):
    args = [os.path.join(bindir, tool), os.path.basename(path)]
    if tool.endswith("-screen"):
        args = ["setsid", "-w"] + args
    answer = b"" if limit is None else b"%d\n" % limit
    subprocess.run(args, input=answer, cwd=os.path.dirname(path), capture_output=True)
    target = path[:-1] + "~"
    with open(target, "rb") as f:
        data = f.read()
    os.unlink(target)
    return data


def book(args):
    """The labels whichjoin earned on one book and the tools' results on it."""
    bindir, path = args
    rows = []
    with open(path, "rb") as f:
        raw = f.read()
    with tempfile.TemporaryDirectory() as work:
        for name, encoding in (("CP866", "cp866"), ("UTF-8", "utf-8")):
            data = raw if encoding == "cp866" else raw.decode("cp866").encode("utf-8")
            source = os.path.join(work, "BOOK.TXT")
            with open(source, "wb") as f:
                f.write(data)
            wrapped = advice(bindir, source)
            rows.append(("wrapped books (never)", name, wrapped["joined"]))
            with open(source, "wb") as f:
                f.write(data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
            width = wrapped["wrap_width"]
            results = [result_of(bindir, "gapjoin", source),
                       result_of(bindir, "indjoin-screen", source),
                       result_of(bindir, "lenjoin", source, 0),
                       result_of(bindir, "lenjoin", source, max(0, width - 8))]
            if wrapped["rule"] == "length" and wrapped["limit"] is not None:
                results.append(result_of(bindir, "lenjoin", source, wrapped["limit"]))
            before = text_lines(data, encoding)
            for data_out in results:
                result = os.path.join(work, "RESULT.TXT")
                with open(result, "wb") as f:
                    f.write(data_out)
                joined = text_lines(data_out, encoding) <= before * 2 / 3
                label = ("results that joined a third of the lines" if joined
                         else "results that joined fewer")
                rows.append((label, name, advice(bindir, result)["joined"]))
    return rows


def fortunes(bindir):
    rows = []
    with tempfile.TemporaryDirectory() as work:
        for path in sorted(glob.glob(os.path.join(FORTUNES, "*.u8"))):
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            paragraphs = []
            for fortune in re.split(r"\n%\n", text):
                current = None
                for line in fortune.split("\n"):
                    words = line.strip()
                    if not words:
                        if current:
                            paragraphs.append(current)
                        current = None
                    elif current is None or line[:1] in " \t" or words[:1] in "-\u2014":
                        if current:
                            paragraphs.append(current)
                        current = words
                    else:
                        current += " " + words
                if current:
                    paragraphs.append(current)
                paragraphs.append("%")
            joined = "\r\n".join(paragraphs) + "\r\n"
            for name, encoding in (("CP866", "cp866"), ("UTF-8", "utf-8")):
                for label, body in (("fortunes joined", joined),
                                    ("fortunes wrapped (never)", text.replace("\n", "\r\n"))):
                    out = os.path.join(work, "F.TXT")
                    with open(out, "wb") as f:
                        f.write(body.encode(encoding, errors="replace"))
                    rows.append((label, name, advice(bindir, out)["joined"]))
    return rows


def main(bindir, dirs):
    paths = sorted(p for d in dirs for p in glob.glob(os.path.join(d, "*.TXT")))
    with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        rows = [r for rs in pool.map(book, [(bindir, p) for p in paths]) for r in rs]
    if os.path.isdir(FORTUNES):
        rows += fortunes(bindir)
    said = collections.defaultdict(lambda: [0, 0])
    for label, encoding, joined in rows:
        said[(label, encoding)][0] += joined
        said[(label, encoding)][1] += 1
    for (label, encoding), (yes, n) in sorted(said.items()):
        print("%-44s %-6s said joined: %5d of %5d" % (label, encoding, yes, n))
    bad = any(said[(l, e)][0] for l, e in said if "(never)" in l)
    bad = bad or any(said[(l, e)][0] < said[(l, e)][1] for l, e in said if "a third" in l)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1]), [os.path.abspath(d) for d in sys.argv[2:]]))
