#!/usr/bin/env python3
"""The accuracy floor of whichjoin: a few books of each benchmark, made in
BOOKDIR, scored with the built tools in BIN. Fails when the advised command
keeps more than GAP points fewer paragraphs whole than the best rule on any
book, or when the share whichjoin expects is more than SHARE points off.
    whichjoin_floor.py BOOKDIR BIN
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whichjoin_books as synthetic  # noqa: E402
import whichjoin_real as real  # noqa: E402

GAP = 5.0    # points below the best rule
SHARE = 10.0  # points between the expected and the measured share


def main(bookdir, bindir):
    made = {"synthetic": os.path.join(bookdir, "synthetic"), "real": os.path.join(bookdir, "real")}
    synthetic.make(made["synthetic"], synthetic.FLOOR)
    for name in os.listdir(made["synthetic"]):
        if name.endswith(".utf8"):
            path = os.path.join(made["synthetic"], name)
            subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP866", "-o", path[:-5] + ".TXT", path],
                           check=True)
    real.make(made["real"], True)
    failed = 0
    print("%-40s %-18s %7s %-18s %7s %7s" % ("book", "advised", "share", "best", "share", "expect"))
    for kind, module in (("synthetic", synthetic), ("real", real)):
        d = made[kind]
        for name in sorted(f[:-4] for f in os.listdir(d) if f.endswith(".TXT")):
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
    sys.exit(main(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))
