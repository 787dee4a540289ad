#!/usr/bin/env python3
"""A library folder of mixed texts with known paragraphs, converted whole by
whichjoin --apply and file by file by a user's script of whichjoin's advice.

make LIB TRUTH      writes the library: wrapped prose books of every style
                    (whichjoin_books), help pages and manual pages rendered
                    by the real tools (whichjoin_real), a big book, an empty
                    file, a DOS binary, a FILE_ID.DIZ, a UTF-8 book, a book
                    one line per paragraph already, a name with blanks and
                    Cyrillic letters; the true paragraphs of each go under
                    TRUTH, by the same relative path
score LIB TRUTH BIN WORK
                    converts LIB in one command (--output WORK/apply) and by
                    the per-file script (on a copy in WORK/script), and prints
                    the share of the known paragraphs that come out whole
"""
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whichjoin_books as synthetic  # noqa: E402
import whichjoin_real as real  # noqa: E402

BIG_BYTES = 8 << 20


def put(lib, truth, rel, data, paragraphs=None, encoding="cp866"):
    path = os.path.join(lib, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if paragraphs is not None:
        tpath = os.path.join(truth, rel + ".json")
        os.makedirs(os.path.dirname(tpath), exist_ok=True)
        with open(tpath, "w", encoding="utf-8") as f:
            json.dump({"encoding": encoding, "paragraphs": paragraphs}, f, ensure_ascii=False)


def make(lib, truth):
    work = os.path.join(truth, ".make")
    books, rendered = os.path.join(work, "books"), os.path.join(work, "real")
    os.makedirs(rendered, exist_ok=True)
    synthetic.make(books)
    names = sorted(f[:-5] for f in os.listdir(books) if f.endswith(".utf8"))

    def book(name):
        with open(os.path.join(books, name + ".utf8"), encoding="utf-8", newline="") as f:
            text = f.read()
        with open(os.path.join(books, name + ".json"), encoding="utf-8") as f:
            return text, json.load(f)

    # Every other synthetic book: each style, width, line end and hyphenation
    # level appears; some names in lower case, as users have them.
    for k, name in enumerate(names[::2]):
        text, meta = book(name)
        rel = "books/%s.%s" % (name.upper(), "txt" if k % 4 == 3 else "TXT")
        if k % 3:  # about a third of the library with CR LF, as in the measured one
            text = text.replace("\r\n", "\n")
        put(lib, truth, rel, text.encode("cp866"), meta["paragraphs"])
    # Help chapters and manual pages, rendered and with their truth.
    todo = real.jobs(("gimp", "man"))
    gimp = [j for j in todo if j[0] == "gimp"][::8]
    man = [j for j in todo if j[0] == "man"][::7]
    with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        list(pool.map(real.make_book, [(rendered, j) for j in gimp + man]))
    for f in sorted(os.listdir(rendered)):
        if not f.endswith(".TXT"):
            continue
        with open(os.path.join(rendered, f), "rb") as src:
            data = src.read()
        with open(os.path.join(rendered, f[:-4] + ".json"), encoding="utf-8") as src:
            meta = json.load(src)
        rel = ("help/" + f) if meta["corpus"] == "gimp" else ("man/" + f[4:-4].upper() + ".MAN")
        put(lib, truth, rel, data, meta["paragraphs"])
    # A big book: one book of empty lines and indents, again and again.
    text, meta = book(next(n for n in names if book(n)[1]["style"] == "both"))
    eol = "\r\n" if meta["ends"] == "CRLF" else "\n"
    copies = max(1, BIG_BYTES // len(text.encode("cp866")))
    put(lib, truth, "big/BIG.TXT", (eol.join([text] * copies)).encode("cp866"),
        meta["paragraphs"] * copies)
    # The odd ones.
    rng = random.Random(27)
    put(lib, truth, "misc/EMPTY.TXT", b"")
    put(lib, truth, "misc/GAME.EXE", b"MZ" + bytes(rng.randrange(256) for _ in range(20000)))
    put(lib, truth, "misc/FILE_ID.DIZ",
        "Сборник рассказов\r\nв формате DOS\r\n(c) 1996\r\n".encode("cp866"))
    text, meta = book(names[1])
    put(lib, truth, "misc/UTF8.TXT", text.encode("utf-8"), meta["paragraphs"], "utf-8")
    text, meta = book(names[4])
    joined = "".join(p + "\r\n" for p in meta["paragraphs"])
    put(lib, truth, "misc/JOINED.TXT", joined.encode("cp866"), meta["paragraphs"])
    text, meta = book(names[7])
    put(lib, truth, "misc/Война и мир, том 1.TXT", text.encode("cp866"), meta["paragraphs"])
    shutil.rmtree(work)


def known(truth):
    """(relative path, truth) of every file with known paragraphs."""
    out = []
    for folder, _, files in os.walk(truth):
        for f in files:
            if f.endswith(".json"):
                rel = os.path.relpath(os.path.join(folder, f), truth)[:-5]
                with open(os.path.join(folder, f), encoding="utf-8") as src:
                    out.append((rel, json.load(src)))
    return sorted(out)


def target_of(rel):
    return rel[:-1] + "~"


def whole(lib, rel, meta, output):
    """(whole, known) paragraphs of one file; `output` None: it was left as it is."""
    with open(os.path.join(lib, rel), "rb") as f:
        source = f.read().decode(meta["encoding"])
    flat, spans = real.place(source, meta["paragraphs"])
    text = source if output is None else output.decode("utf-8")
    return round(real.whole_share(text, flat, spans) * len(spans)), len(spans)


def apply_run(lib, bindir, out, confidence):
    shutil.rmtree(out, ignore_errors=True)
    args = [os.path.join(bindir, "whichjoin"), "--apply", "--utf8", "--lf", "--confidence",
            confidence, "--output", out, "."]
    r = subprocess.run(args, cwd=lib, capture_output=True, text=True)
    if r.returncode == 2:
        raise RuntimeError(r.stderr)
    return r


def script_file(args):
    """The user's way for one file: whichjoin --json in its folder, the advised
    command with the real tools (setsid -w for the screen tools), then iconv
    to UTF-8 and tr -d '\\r'. Returns the path of the UTF-8 result, or None."""
    path, bindir = args
    folder, base = os.path.split(path)
    env = dict(os.environ, PATH=bindir + ":" + os.environ["PATH"], LC_ALL="C.UTF-8")
    r = subprocess.run(["whichjoin", "--json", base], cwd=folder, env=env, capture_output=True,
                       text=True)
    try:
        advice = json.loads(r.stdout)
    except ValueError:
        return None
    if advice.get("joined") or not advice.get("command"):
        return None
    subprocess.run(["setsid", "-w", "sh", "-c", advice["command"] + " >/dev/null"], cwd=folder,
                   env=env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    target = os.path.join(folder, advice["target"])
    final = path + ".utf8-lf"
    subprocess.run("iconv -f %s -t UTF-8 '%s' | tr -d '\\r' > '%s'"
                   % (advice["encoding"], target.replace("'", "'\\''"),
                      final.replace("'", "'\\''")), shell=True, check=True, env=env)
    return final


def score(lib, truth, bindir, work):
    files = known(truth)
    every = [os.path.join(d, f) for d, _, fs in os.walk(lib) for f in fs]
    crlf = sum(1 for p in every if b"\r\n" in open(p, "rb").read(65536))
    size = sum(os.path.getsize(p) for p in every)
    print("library: %d files, %.1f MB, %d with CR LF; %d with known paragraphs"
          % (len(every), size / 1e6, crlf, len(files)))
    rows = {}
    for confidence in ("fairly-sure", "unsure"):
        out = os.path.join(work, "apply-" + confidence)
        r = apply_run(lib, bindir, out, confidence)
        got = {}
        for rel, meta in files:
            path = os.path.join(out, target_of(rel))
            data = open(path, "rb").read() if os.path.exists(path) else None
            got[rel] = whole(lib, rel, meta, data)
        done = sum(1 for _, _, fs in os.walk(out) for f in fs if f.endswith("~"))
        rows["apply --confidence " + confidence] = (got, r.returncode, done)
    copy = os.path.join(work, "script")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(lib, copy)
    paths = [os.path.join(d, f) for d, _, fs in os.walk(copy) for f in fs]
    with concurrent.futures.ThreadPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        results = dict(zip(paths, pool.map(script_file, [(p, bindir) for p in paths])))
    got = {}
    for rel, meta in files:
        final = results.get(os.path.join(copy, rel))
        got[rel] = whole(lib, rel, meta, open(final, "rb").read() if final else None)
    rows["per-file script"] = (got, 0, sum(1 for f in results.values() if f))
    total = sum(n for _, n in next(iter(rows.values()))[0].values())
    kinds = sorted({rel.split("/")[0] for rel, _ in files})
    print("%-30s %7s %6s %5s  %s" % ("way", "whole", "share", "exit", "files converted")
          + "".join("  %7s" % k for k in kinds))
    for label, (got, status, done) in rows.items():
        w = sum(a for a, _ in got.values())
        by_kind = []
        for kind in kinds:
            part = [v for rel, v in got.items() if rel.startswith(kind + "/")]
            by_kind.append(100.0 * sum(a for a, _ in part) / sum(n for _, n in part))
        print("%-30s %7d %5.1f%% %5d  %15d" % (label, w, 100.0 * w / total, status, done)
              + "".join("  %6.1f%%" % v for v in by_kind))
    a, s = rows["apply --confidence unsure"][0], rows["per-file script"][0]
    differ = [rel for rel in a if a[rel] != s[rel]]
    for rel in differ:
        print("differs: %s: apply %d, script %d of %d" % (rel, a[rel][0], s[rel][0], a[rel][1]))
    print("known paragraphs: %d; files where the two differ: %d" % (total, len(differ)))
    return 1 if differ else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    else:
        sys.exit(score(*[os.path.abspath(a) for a in sys.argv[2:6]]))
