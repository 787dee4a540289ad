#!/usr/bin/env python3
"""The accuracy floor of whichjoin: a few books of each benchmark, kept in
the tree with their true paragraphs (bench/floor-books, gzip-compressed),
scored with the built tools in BIN. Fails when the advised command keeps
more than GAP points fewer paragraphs whole than the best rule on any book,
or when the share whichjoin expects is more than SHARE points off. First it
checks that the code of the truth, by which the books are scored, does what
bench/whichjoin_real.py's TRUTH says (whichjoin_real.check(), on a table of
small cases). The check reads the kept books alone: no renderer and no
package of texts is needed.
    whichjoin_floor.py WORKDIR BIN   unpacks the books into WORKDIR and scores them
    whichjoin_floor.py make          makes the kept books afresh from the installed
                                     texts and renderers (bench/whichjoin-floor-books)
"""
import gzip
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whichjoin_books as synthetic  # noqa: E402
import whichjoin_real as real  # noqa: E402

GAP = 5.0    # points below the best rule
SHARE = 10.0  # points between the expected and the measured share
BOOKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floor-books")
KINDS = (("synthetic", synthetic), ("real", real))
KEPT = (".TXT", ".json")  # a book (CP866) and its truth (UTF-8 JSON)


def pack(data):
    """gzip without a name or a time stamp, so that a remake of the same books
    gives the same bytes."""
    return gzip.compress(data, compresslevel=9, mtime=0)


def make():
    """Renders the floor's books as the benchmarks do and keeps them, each
    book and its truth, in BOOKS/KIND/."""
    with tempfile.TemporaryDirectory() as work:
        made = {kind: os.path.join(work, kind) for kind, _ in KINDS}
        synthetic.make(made["synthetic"], synthetic.FLOOR)
        for name in os.listdir(made["synthetic"]):
            if name.endswith(".utf8"):
                path = os.path.join(made["synthetic"], name)
                with open(path, "rb") as f:
                    text = f.read().decode("utf-8")
                with open(path[:-5] + ".TXT", "wb") as f:
                    f.write(text.encode("cp866"))
        real.make(made["real"], True)
        for kind, _ in KINDS:
            kept = os.path.join(BOOKS, kind)
            os.makedirs(kept, exist_ok=True)
            for name in os.listdir(kept):
                if name.endswith(".gz"):
                    os.remove(os.path.join(kept, name))
            for name in sorted(os.listdir(made[kind])):
                if name.endswith(KEPT):
                    with open(os.path.join(made[kind], name), "rb") as f:
                        data = f.read()
                    with open(os.path.join(kept, name + ".gz"), "wb") as f:
                        f.write(pack(data))
                    print("%s/%s.gz: %d bytes" % (kind, name, len(data)))


def unpack(kind, workdir):
    """The kept books of KIND, unpacked into WORKDIR/KIND: their names."""
    d = os.path.join(workdir, kind)
    os.makedirs(d, exist_ok=True)
    names = set()
    for name in sorted(os.listdir(os.path.join(BOOKS, kind))):
        if name.endswith(tuple(k + ".gz" for k in KEPT)):
            with gzip.open(os.path.join(BOOKS, kind, name), "rb") as f, \
                    open(os.path.join(d, name[:-3]), "wb") as out:
                shutil.copyfileobj(f, out)
            names.add(name[:-3].rsplit(".", 1)[0])
    return d, sorted(names)


def main(workdir, bindir):
    wrong = real.check()
    for case in wrong:
        print("the truth's code is wrong: " + case)
    if wrong:
        return 1
    failed = 0
    print("%-40s %-18s %7s %-18s %7s %7s" % ("book", "advised", "share", "best", "share", "expect"))
    for kind, module in KINDS:
        d, names = unpack(kind, workdir)
        if not names:
            print("no books in %s" % os.path.join(BOOKS, kind))
            return 1
        for name in names:
            r = module.score_book((name, d, bindir))
            gap = (r["best_score"] - r["advised_score"]) * 100
            off = abs(r["expected"] - r["advised_score"]) * 100
            bad = gap > GAP or off > SHARE
            failed += bad
            print("%-40s %-18s %6.1f%% %-18s %6.1f%% %6.1f%%%s" % (
                kind + "/" + name, r["advised"], r["advised_score"] * 100, r["best"],
                r["best_score"] * 100, r["expected"] * 100, "  BELOW THE FLOOR" if bad else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["make"]:
        make()
    elif len(sys.argv) == 3:
        sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
    else:
        sys.exit(__doc__)
