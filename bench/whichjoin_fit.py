#!/usr/bin/env python3
"""Fits whichjoin's model of paragraph edges (advisor/model/edge_weights.cpp).

The features are not worked out here. whichjoin-edge-rows (bench/edge_rows.cpp)
runs whichjoin's own pass over each book of both benchmarks and writes, for
every boundary between two text lines, the weights that its signals take
part in and the rules' decisions there. This script joins those rows with
the books' true paragraphs, after bench/whichjoin-accuracy and
bench/whichjoin-real have made and scored them: each boundary is inside a
true paragraph (no edge), at the start or end of one (an edge), or neither
(a heading, a table: left out), and a true paragraph begins on the next line
or not. The labelled rows, counted per book, are committed as
bench/edge_rows.gz.

Two logistic regressions on the committed rows, each book weighed alike, give
the weights: of "an edge here", and of "a true paragraph (not a heading, a
list entry or a table row) begins on the next line". The weights file is
written from them with its provenance: the commit the rows were written at,
their hash, and the fit's settings.

    whichjoin_fit.py rows EDGE_ROWS      label the benchmarks' books, write bench/edge_rows.gz
    whichjoin_fit.py fit [SETTINGS] [-w] fit the committed rows; -w: write the weights
    whichjoin_fit.py check               fail when the weights are not what the rows give
    whichjoin_fit.py play EDGE_ROWS [-v] [-cv]
                                         whichjoin's choice played with the weights
                                         of the committed rows on the books; -v: every
                                         book; -cv: each book judged by the models fitted
                                         on the other documents' books (five folds by
                                         source document), and what the sureness means
    SETTINGS: --syn-weight W (4)  --iterations N (5000)  --l2 X (1)  --rate X (2)
              --leave-out FIELD,...  (members of EdgeWeights kept at 0)
"""
import bisect
import gzip
import hashlib
import json
import math
import multiprocessing
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))

B = os.path.join(ROOT, "build", "bench")
ROWS = os.path.join(ROOT, "bench", "edge_rows.gz")
WEIGHTS = os.path.join(ROOT, "advisor", "model", "edge_weights.cpp")
MODELS = (("kEdgeWeights", "edge"), ("kStartWeights", "start"))

# The fit's settings, each written into the weights file's provenance.
# The synthetic books weigh more in the fit: they are fewer, and prose.
# Judged held out, 4 did better on the real books than 8 (gap 1.5 against
# 1.9 points) and the same on the synthetic ones.
SETTINGS = {"syn_weight": 4.0, "iterations": 5000, "l2": 1.0, "rate": 2.0, "leave_out": ""}


# -- the rows of whichjoin-edge-rows ----------------------------------------

def read_edge_rows(lines):
    """The header (fields, model constants) and per book its boundaries:
    (line, gap ended, indent ended, threshold, terms) and its wrap width."""
    head = {"fields": [], "model": {}}
    books = {}
    book = None
    for line in lines:
        p = line.split()
        if not p:
            continue
        if p[0] == "edge-rows":
            if p[1] != "1":
                sys.exit("whichjoin_fit.py: rows of format %s, not 1" % p[1])
        elif p[0] == "field":
            head["fields"].append((p[1], [int(x) for x in p[2:]]))
        elif p[0] == "model":
            head["model"][p[1]] = float(p[2])
        elif p[0] == "book":
            book = {"bds": [], "wrap": 0}
            books[line.split(" ", 1)[1].rstrip("\n")] = book
        elif p[0] == "width":
            book["wrap"] = int(p[1])
        else:
            book["bds"].append((int(p[0]), p[1] == "1", p[2] == "1", int(p[3]), tuple(p[4:])))
    return head, books


def run_edge_rows(program, paths):
    out = subprocess.run([program] + paths, check=True, stdout=subprocess.PIPE).stdout
    return read_edge_rows(out.decode("utf-8", "surrogateescape").splitlines())


# -- the truth --------------------------------------------------------------

def lines_of(data):
    text = data.decode("cp866")
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    ls = text.split("\n")
    if ls and ls[-1] == "":
        ls.pop()
    return ls


def text_lines(ls):
    """The text lines (any but blanks) with their numbers, from 1."""
    return [(k + 1, line) for k, line in enumerate(ls) if line.strip(" ")]


def line_ends_and_starts(texts, spans):
    """Where each text line ends in the flat text, and where each truth span starts."""
    import whichjoin_real as real
    pos = 0
    ends = []
    for _, line in texts:
        pos += len(real.normal(line))
        ends.append(pos)
    return ends, [a for a, b in spans]


def edge_labels(texts, flat, spans):
    """E, C or None per boundary, from the truth spans in the flat text."""
    import whichjoin_real as real
    ends, starts = line_ends_and_starts(texts, spans)
    labels = []
    for k in range(len(texts) - 1):
        p = ends[k]
        i = bisect.bisect_right(starts, p) - 1
        lab = None
        if i >= 0 and spans[i][0] < p < spans[i][1]:
            lab = "C"
        else:
            # an edge: the next span starts with no letter between, or the previous ended
            if i >= 0 and spans[i][1] <= p and not re.search(r"\w", flat[spans[i][1]:p]):
                lab = "E"
            j = i + 1 if (i < 0 or spans[i][0] < p) else i
            if j < len(spans) and real.LIST_MARK.fullmatch(flat[p:spans[j][0]]):
                lab = "E"
            if i >= 0 and spans[i][0] == p:
                lab = "E"
        labels.append(lab)
    return labels


def start_labels(texts, flat, spans):
    """1 where a true paragraph starts on the next line, 0 where the next line
    stands in no true paragraph (a heading, a list entry, a table), None
    inside a paragraph."""
    import whichjoin_real as real
    ends, starts = line_ends_and_starts(texts, spans)
    out = []
    for k in range(len(texts) - 1):
        p = ends[k]
        i = bisect.bisect_right(starts, p) - 1
        if i >= 0 and spans[i][0] < p < spans[i][1]:
            out.append(None)
            continue
        j = i if (i >= 0 and spans[i][0] == p) else i + 1
        nxt = ends[k + 1]
        begins = j < len(spans) and spans[j][0] < nxt and real.LIST_MARK.fullmatch(flat[p:spans[j][0]])
        out.append(1 if begins else 0)
    return out


KINDS = (("real", "real-books"), ("syn", "books"))


def benchmark_books(program):
    """Every scored book of both benchmarks with its boundaries as the pass
    read them, and their labels."""
    import whichjoin_real as real
    head = None
    books = []
    for kind, folder in KINDS:
        d = os.path.join(B, folder)
        try:
            scored = json.load(open(os.path.join(d, "rows.json")))
        except OSError:
            sys.exit("whichjoin_fit.py: no scored books in %s: run bench/whichjoin-accuracy "
                     "and bench/whichjoin-real first" % d)
        paths = [os.path.join(d, r["book"] + ".TXT") for r in scored]
        head, rows = run_edge_rows(program, paths)
        for r, path in zip(scored, paths):
            data = open(path, "rb").read()
            meta = json.load(open(os.path.join(d, r["book"] + ".json"), encoding="utf-8"))
            texts = text_lines(lines_of(data))
            pass_rows = rows[path]
            if [b[0] for b in pass_rows["bds"]] != [n for n, _ in texts[1:]]:
                sys.exit("whichjoin_fit.py: %s: the pass's text lines are not the book's" % path)
            flat, spans = real.place(data.decode("cp866"), meta["paragraphs"])
            books.append({"name": r["book"], "kind": kind, "scores": r["scores"],
                          "bds": pass_rows["bds"], "wrap": pass_rows["wrap"],
                          "edge": edge_labels(texts, flat, spans),
                          "start": start_labels(texts, flat, spans), "spans": len(spans)})
    return head, books


# -- the committed rows -----------------------------------------------------

def counted(books):
    """Per book, each set of terms that comes up with its counts: edges,
    no edges, true paragraphs next and none, in the order they come up."""
    out = []
    for bk in books:
        counts = {}
        for bd, e, s in zip(bk["bds"], bk["edge"], bk["start"]):
            c = counts.setdefault(bd[4], [0, 0, 0, 0])
            if e is not None:
                c[0 if e == "E" else 1] += 1
            if s is not None:
                c[2 if s == 1 else 3] += 1
        out.append((bk["kind"], bk["name"], counts))
    return out


def source_commit():
    def git(*args):
        return subprocess.run(["git", "-C", ROOT] + list(args), check=True,
                              stdout=subprocess.PIPE, text=True).stdout.strip()
    commit = git("rev-parse", "HEAD")
    changed = git("status", "--porcelain", "--untracked-files=no", "--", "advisor", "bench/edge_rows.cpp")
    return commit + (" with changes to the model" if changed else "")


def write_rows(head, books, path):
    sets = {}
    lines = ["whichjoin-fit-rows 1", "commit " + source_commit()]
    lines += ["field %s%s" % (n, "".join(" %d" % d for d in dims)) for n, dims in head["fields"]]
    lines += ["model %s %.17g" % kv for kv in sorted(head["model"].items())]
    body = []
    for kind, name, counts in counted(books):
        body.append("book %s %s" % (kind, name))
        for terms, c in counts.items():
            if terms not in sets:
                sets[terms] = len(sets)
                lines.append("set %d %s" % (sets[terms], " ".join(terms)))
            body.append("%d %d %d %d %d" % ((sets[terms],) + tuple(c)))
    text = "\n".join(lines + body) + "\n"
    with open(path, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as z:
            z.write(text.encode("utf-8"))


def read_rows(path=ROWS):
    raw = gzip.open(path, "rb").read()
    rows = {"hash": hashlib.sha256(raw).hexdigest(), "fields": [], "model": {}, "books": []}
    sets = {}
    for line in raw.decode("utf-8").splitlines():
        p = line.split(" ")
        if p[0] == "whichjoin-fit-rows":
            if p[1] != "1":
                sys.exit("whichjoin_fit.py: rows of format %s, not 1" % p[1])
        elif p[0] == "commit":
            rows["commit"] = line.split(" ", 1)[1]
        elif p[0] == "field":
            rows["fields"].append((p[1], [int(x) for x in p[2:]]))
        elif p[0] == "model":
            rows["model"][p[1]] = float(p[2])
        elif p[0] == "set":
            sets[p[1]] = tuple(p[2:])
        elif p[0] == "book":
            rows["books"].append({"kind": p[1], "name": p[2], "counts": []})
        else:
            rows["books"][-1]["counts"].append((sets[p[0]], [int(x) for x in p[1:]]))
    return rows


# -- the fit ----------------------------------------------------------------

def fit(books, settings, model):
    """A logistic regression on the terms, each book weighed alike: of an
    edge (model "edge") or of a true paragraph next ("start")."""
    yes, no = (0, 1) if model == "edge" else (2, 3)
    left_out = set(f for f in settings["leave_out"].split(",") if f)
    agg = {}
    for bk in books:
        n = sum(c[yes] + c[no] for _, c in bk["counts"])
        if not n:
            continue
        w = 200.0 / max(n, 50) * (settings["syn_weight"] if bk["kind"] == "syn" else 1.0)
        for terms, c in bk["counts"]:
            if not c[yes] and not c[no]:
                continue
            key = tuple(sorted(t for t in terms if t.split(".")[0] not in left_out))
            e, f = agg.get(key, (0.0, 0.0))
            agg[key] = (e + w * c[yes], f + w * c[no])
    names = sorted({t for k in agg for t in k})
    idx = {n: i for i, n in enumerate(names)}
    rows = [([idx[t] for t in k], e, c) for k, (e, c) in agg.items()]
    wts = [0.0] * len(names)
    bias = 0.0
    lr, l2 = settings["rate"], settings["l2"]
    tot = sum(e + c for _, e, c in rows)
    for _ in range(int(settings["iterations"])):
        g = [0.0] * len(names)
        gb = 0.0
        for fs, e, c in rows:
            z = bias
            for i in fs:
                z += wts[i]
            p = 1 / (1 + math.exp(-max(-30, min(30, z))))
            d = p * (e + c) - e
            gb += d
            for i in fs:
                g[i] += d
        bias -= lr * gb / tot
        for i in range(len(names)):
            wts[i] -= lr * (g[i] / tot + l2 * wts[i] / tot)
    return bias, dict(zip(names, wts))


def fit_both(books, settings):
    """Both models, each in a process of its own."""
    with multiprocessing.Pool(len(MODELS)) as pool:
        return tuple(pool.starmap(fit, [(books, settings, model) for _, model in MODELS]))


# -- the weights file -------------------------------------------------------

def settings_text(settings):
    return " ".join("%s=%s" % (k, settings[k]) for k in sorted(settings))


def parse_settings(words):
    s = dict(SETTINGS)
    for w in words:
        k, v = w.split("=", 1)
        if k not in s:
            sys.exit("whichjoin_fit.py: no setting %s" % k)
        s[k] = type(SETTINGS[k])(v)
    return s


def initializer(values, dims, indent):
    """A nested brace list of `values`, flat in C order, one innermost list a line."""
    if not dims:
        return "%.4f" % values[0]
    if len(dims) == 1:
        return "{" + ", ".join("%.4f" % v for v in values) + "}"
    step = len(values) // dims[0]
    inner = [initializer(values[k * step:(k + 1) * step], dims[1:], indent + " ")
             for k in range(dims[0])]
    return "{" + (",\n" + indent + " ").join(inner) + "}"


def weights_text(rows, settings, models):
    lines = [
        "// Written by bench/whichjoin_fit.py (bench/whichjoin-refit): logistic regressions",
        "// of \"a paragraph edge stands here\" and of \"a true paragraph begins on the next",
        "// line\" on the terms of edge_terms (edge_model.hpp), over the boundaries of the",
        "// real and the synthetic books of bench/ whose truth is known, as whichjoin's pass",
        "// saw them (bench/edge_rows.gz). Do not edit: scripts/test checks that these are",
        "// the weights that the rows give.",
        "//   rows:     bench/edge_rows.gz",
        "//   sha256:   " + rows["hash"],
        "//   written:  at " + rows["commit"],
        "//   settings: " + settings_text(settings),
        '#include "advisor/model/edge_model.hpp"',
        "",
        "// clang-format off",
        "namespace whichjoin {",
    ]
    (intercept, _), fields = rows["fields"][0], rows["fields"][1:]
    for (cname, _), (bias, w) in zip(MODELS, models):
        lines += ["", "const EdgeWeights %s = {" % cname, "    .%s = %.4f," % (intercept, bias)]
        for name, dims in fields:
            flat = [""]
            for d in dims:
                flat = [f + ".%d" % i for f in flat for i in range(d)]
            values = [w.get(name + f, 0.0) for f in flat]
            prefix = "    .%s = " % name
            lines.append(prefix + initializer(values, dims, " " * len(prefix)) + ",")
        lines.append("};")
    lines += ["", "} // namespace whichjoin", "// clang-format on"]
    return "\n".join(lines) + "\n"


def committed_settings(path=WEIGHTS):
    for line in open(path, encoding="utf-8"):
        if line.startswith("//   settings:"):
            return parse_settings(line.split(":", 1)[1].split())
    sys.exit("whichjoin_fit.py: %s names no settings" % path)


# -- whichjoin's choice, played with other weights --------------------------

def chance(model, terms):
    bias, w = model
    z = bias + sum(w.get(t, 0.0) for t in terms)
    return 1 / (1 + math.exp(-max(-30, min(30, z))))


def expected_whole(qs, cs, breaks):
    """Sum over the paragraphs the rule makes of the chance that each is a
    true paragraph kept whole: a true start (an edge with a true paragraph
    after it), no edge inside, an edge at its end."""
    total = 0.0
    acc = 1.0
    for q, c, br in zip(qs, cs, breaks):
        if br:
            total += acc * q
            acc = q * c
        else:
            acc *= (1 - q)
    return total + acc


def choose(bk, models, model_constants):
    """The advice as estimate() (advisor/model/advice.cpp) gives it, from
    the pass's decisions and the chances of these models."""
    tie, place = model_constants["tie"], model_constants["limit_place"]
    qs = [chance(models[0], bd[4]) for bd in bk["bds"]]
    cs = [chance(models[1], bd[4]) for bd in bk["bds"]]
    top = max(0, min(bk["wrap"], 255))
    cands = {"gapjoin": expected_whole(qs, cs, [bd[1] for bd in bk["bds"]]),
             "indjoin-screen": expected_whole(qs, cs, [bd[2] for bd in bk["bds"]])}
    limits = [expected_whole(qs, cs, [L > bd[3] for bd in bk["bds"]]) for L in range(top + 1)]
    for L, v in enumerate(limits):
        cands["lenjoin %d" % L] = v
    units = 1 + sum(q * c for q, c in zip(qs, cs))
    best = max(cands.values())
    close = tie * max(units, best)
    for p in ("gapjoin", "indjoin-screen"):
        if cands[p] >= best - close:
            return p, cands, units
    near = [L for L, v in enumerate(limits) if v >= max(limits) - max(close, 1e-9 * (1 + best))]
    L = 0 if near[0] == 0 else near[int(place * (len(near) - 1) + 0.5)]
    return "lenjoin %d" % L, cands, units


def evaluate(books, models, model_constants, show=False):
    res = []
    for bk in books:
        pick, cands, units = choose(bk, models, model_constants)
        sc = bk["scores"]
        measured = sc.get(pick, None)
        best = max(sc.values())
        exp = min(1.0, cands[pick] / units)
        res.append((bk, pick, measured, best, exp))
        if show:
            print("%-44s %-16s %5.1f best %5.1f exp %5.1f par %d" % (bk["name"][:44], pick,
                  measured * 100, best * 100, exp * 100, bk["spans"]))
    return res


def summarize(res, label):
    n = len(res)
    adv = sum(r[2] for r in res) / n * 100
    best = sum(r[3] for r in res) / n * 100
    below = sum(1 for r in res if r[0]["spans"] >= 10 and (r[3] - r[2]) * 100 > 5)
    below2 = sum(1 for r in res if (r[3] - r[2]) * 100 > 2)
    honest = sum(1 for r in res if abs(r[4] - r[2]) * 100 <= 10)
    print("%-6s n=%d advised %.1f best %.1f gap %.2f  >5below(10+) %d  >2below %d  honest %d (%.0f%%)"
          % (label, n, adv, best, best - adv, below, below2, honest, 100 * honest / n))


def source(book):
    """The document a book was rendered from: its renderings fall in one fold."""
    return re.sub(r"-(w3m|elinks|links|lynx|html2text|pandoc|man)\d+$", "", book)


def cross_validate(books, counts, settings, model_constants, folds=5):
    """Each book judged by the models fitted on the books of the other
    documents (five folds by source document)."""
    group = lambda bk: bk["kind"] + source(bk["name"])  # noqa: E731
    groups = sorted({group(bk) for bk in books})
    out = {}
    for f in range(folds):
        held = {g for k, g in enumerate(groups) if k % folds == f}
        models = fit_both([c for bk, c in zip(books, counts) if group(bk) not in held], settings)
        test = [bk for bk in books if group(bk) in held]
        for bk, r in zip(test, evaluate(test, models, model_constants)):
            out[id(bk)] = r
    return [out[id(bk)] for bk in books]


def sureness(res, label):
    """How often the choice is within 5 points of the best rule, by whichjoin's
    confidence (from the expected share: 0.9 and up sure, 0.8 fairly sure)."""
    for name, lo, hi in (("unsure", -9, 0.8), ("fairly sure", 0.8, 0.9), ("sure", 0.9, 9)):
        sel = [r for r in res if lo <= r[4] < hi]
        good = sum(1 for r in sel if (r[3] - r[2]) * 100 <= 5)
        print("  %-6s %-11s %3d books, within 5 points of the best on %3d" % (label, name, len(sel), good))


# -- the commands -----------------------------------------------------------

def options(args):
    """The settings named on the command line, and the flags left."""
    settings = dict(SETTINGS)
    rest = []
    it = iter(args)
    for a in it:
        if a.startswith("--") and a[2:].replace("-", "_") in settings:
            settings[a[2:].replace("-", "_")] = type(SETTINGS[a[2:].replace("-", "_")])(next(it))
        else:
            rest.append(a)
    return settings, rest


def play(program, flags):
    head, books = benchmark_books(program)
    rows = read_rows()
    settings = committed_settings()
    by_name = {(b["kind"], b["name"]): b for b in rows["books"]}
    counts = [by_name[(bk["kind"], bk["name"])] for bk in books]
    models = fit_both(counts, settings)
    for kind, _ in KINDS:
        summarize(evaluate([bk for bk in books if bk["kind"] == kind], models, head["model"],
                           show="-v" in flags), kind)
    if "-cv" in flags:
        res = cross_validate(books, counts, settings, head["model"])
        for kind, _ in KINDS:
            summarize([r for r in res if r[0]["kind"] == kind], kind + ", held out")
        for kind, _ in KINDS:
            sureness([r for r in res if r[0]["kind"] == kind], kind)


def main(argv):
    if len(argv) < 1:
        sys.exit(__doc__)
    command, args = argv[0], argv[1:]
    if command == "rows" and len(args) == 1:
        head, books = benchmark_books(args[0])
        write_rows(head, books, ROWS)
        print("%s: %d books, %d bytes" % (os.path.relpath(ROWS, ROOT), len(books), os.path.getsize(ROWS)))
    elif command == "fit":
        settings, flags = options(args)
        rows = read_rows()
        text = weights_text(rows, settings, fit_both(rows["books"], settings))
        if "-w" in flags:
            with open(WEIGHTS, "w", encoding="utf-8") as f:
                f.write(text)
        else:
            sys.stdout.write(text)
    elif command == "check" and not args:
        rows = read_rows()
        settings = committed_settings()
        text = weights_text(rows, settings, fit_both(rows["books"], settings))
        if open(WEIGHTS, encoding="utf-8").read() != text:
            import difflib
            sys.stdout.writelines(difflib.unified_diff(
                open(WEIGHTS, encoding="utf-8").readlines(), text.splitlines(True),
                "advisor/model/edge_weights.cpp", "what bench/edge_rows.gz gives"))
            sys.exit("whichjoin_fit.py: advisor/model/edge_weights.cpp is not what the committed "
                     "rows give: refit with bench/whichjoin-refit")
        print("advisor/model/edge_weights.cpp: the weights that bench/edge_rows.gz gives")
    elif command == "play" and args:
        play(args[0], args[1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
