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

Each book belongs to a family: "synthetic" for the synthetic books, the corpus
its JSON names (gimp, man, ...) for a real one. The rows carry it; the
synthetic books weigh --syn-weight times as much in the fit.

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
    whichjoin_fit.py families EDGE_ROWS [-v] [--tie X] [--limit-place Y] [SETTINGS]
                                         each family judged by the models fitted on
                                         the books of the others (the settings of the
                                         weights file unless named), one row a family
                                         and all, the targets each meets, then whether
                                         choose() with the committed weights gives what
                                         the built whichjoin gave on every book; -v: the
                                         worst books of each family; --tie,
                                         --limit-place: the choice's constants in place
                                         of the rows'; exit 1 when a target is missed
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
# The format of bench/edge_rows.gz: 2 names each book's family on its book line.
ROWS_FORMAT = 2
WEIGHTS = os.path.join(ROOT, "advisor", "model", "edge_weights.cpp")
MODELS = (("kEdgeWeights", "edge"), ("kStartWeights", "start"))

# The fit's settings, each written into the weights file's provenance.
# The synthetic books weigh more in the fit: they are fewer, and prose.
# Judged held out, 4 did better on the real books than 8 (gap 1.5 against
# 1.9 points) and the same on the synthetic ones.
SETTINGS = {"syn_weight": 4.0, "iterations": 5000, "l2": 1.0, "rate": 2.0,
            "leave_out": "indent_step,block"}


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
            if p[1] != "2":
                sys.exit("whichjoin_fit.py: rows of format %s, not 2" % p[1])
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
            # (line, gap ended, indent ended, threshold, terms, characters
            # of the line before and of the line after)
            # ("m": the line is only a list entry's mark)
            book["bds"].append((int(p[0]), p[1] == "1", p[2] == "1", int(p[3]), tuple(p[6:]),
                                int(p[4].rstrip("m")), int(p[5].rstrip("m")),
                                p[4].endswith("m"), p[5].endswith("m")))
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


# The scored books and their families: a synthetic book's family is
# "synthetic", a real book's the corpus its JSON names (gimp, man, ...).
# The real books come first: the rows, and so the fit's sums, keep that order.
SYNTHETIC = "synthetic"
FOLDERS = (("real-books", None), ("books", SYNTHETIC))


def benchmark_books(program):
    """Every scored book of both benchmarks with its boundaries as the pass
    read them, their labels, and what the built whichjoin advised on it."""
    import whichjoin_real as real
    head = None
    books = []
    for folder, family in FOLDERS:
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
            fam = family or meta["corpus"]
            if not re.fullmatch(r"[\w.-]+", fam):
                sys.exit("whichjoin_fit.py: %s: a family of no word: %r" % (path, fam))
            books.append({"name": r["book"], "family": fam, "path": path, "scores": r["scores"],
                          "advised": r["advised"], "expected": r["expected"],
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
        out.append({"family": bk["family"], "name": bk["name"], "counts": list(counts.items())})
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
    lines = ["whichjoin-fit-rows %d" % ROWS_FORMAT, "commit " + source_commit()]
    lines += ["field %s%s" % (n, "".join(" %d" % d for d in dims)) for n, dims in head["fields"]]
    lines += ["model %s %.17g" % kv for kv in sorted(head["model"].items())]
    body = []
    for bk in counted(books):
        body.append("book %s %s" % (bk["family"], bk["name"]))
        for terms, c in bk["counts"]:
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
            if p[1] != str(ROWS_FORMAT):
                sys.exit("whichjoin_fit.py: %s: rows of format %s, not %d: write them again "
                         "(bench/whichjoin-refit)" % (path, p[1], ROWS_FORMAT))
        elif p[0] == "commit":
            rows["commit"] = line.split(" ", 1)[1]
        elif p[0] == "field":
            rows["fields"].append((p[1], [int(x) for x in p[2:]]))
        elif p[0] == "model":
            rows["model"][p[1]] = float(p[2])
        elif p[0] == "set":
            sets[p[1]] = tuple(p[2:])
        elif p[0] == "book":
            rows["books"].append({"family": p[1], "name": p[2], "counts": []})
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
        w = 200.0 / max(n, 50) * (settings["syn_weight"] if bk["family"] == SYNTHETIC else 1.0)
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


def committed_weights(fields, path=WEIGHTS):
    """Both models as the weights file holds them, which the built whichjoin
    uses: (intercept, {term: weight}) each, the terms named as the rows name
    them (NAME.INDEX...)."""
    text = open(path, encoding="utf-8").read()
    (intercept, _), members = fields[0], fields[1:]
    models = []
    for cname, _ in MODELS:
        m = re.search(r"const EdgeWeights %s = \{(.*?)\n\};" % cname, text, re.S)
        if not m:
            sys.exit("whichjoin_fit.py: %s holds no %s" % (path, cname))
        values = {}
        # one member a chunk: ".NAME = INITIALIZER," over one line or more
        for chunk in re.split(r"\n {4}\.", m.group(1))[1:]:
            name, body = chunk.split(" = ", 1)
            values[name] = [float(v) for v in re.findall(r"-?\d+\.\d+", body)]
        weights = {}
        for name, dims in members:
            flat = [""]
            for d in dims:
                flat = [f + ".%d" % i for f in flat for i in range(d)]
            if len(values.get(name, ())) != len(flat):
                sys.exit("whichjoin_fit.py: %s: %s.%s is not of the rows' dimensions"
                         % (path, cname, name))
            weights.update((name + f, v) for f, v in zip(flat, values[name]))
        models.append((values[intercept][0], weights))
    return tuple(models)


# -- whichjoin's choice, played with other weights --------------------------

def chance(model, terms):
    """The chance as edge_chance() works it out: the logit added up from 0
    in the terms' order (the intercept first), so the same to the last bit."""
    bias, w = model
    z = 0.0 + bias
    for t in terms:
        z += w.get(t, 0.0)
    return 1 / (1 + math.exp(-max(-30, min(30, z))))


SHORTEST = 40  # ModelParameters::shortest_paragraph: fewer characters, no true paragraph


def expected_whole(qs, cs, breaks, chars, marks):
    """Sum over the paragraphs the rule makes of the chance that each is a
    true paragraph kept whole: a true start (an edge with a true paragraph
    after it), no edge inside, an edge at its end; a paragraph of fewer
    than SHORTEST characters is worth nothing, and lines that are only a
    list entry's mark at its start spoil nothing (candidate_tally.cpp).
    `chars`: the characters of each text line, trimmed; `marks`: whether
    each is only a mark."""
    total = 0.0
    acc = 1.0
    length = chars[0] if chars else 0
    only_marks = marks[0] if marks else True
    for q, c, br, n, m in zip(qs, cs, breaks, chars[1:], marks[1:]):
        if br:
            if length >= SHORTEST:
                total += acc * q
            acc = q * c
            length = n
            only_marks = m
        elif only_marks:
            acc = q * c
            length = n
            only_marks = m
        else:
            acc *= (1 - q)
            length += 1 + n
    return total + (acc if length >= SHORTEST else 0.0)


def true_paragraphs(qs, cs, chars):
    """The text's expected true paragraphs (TrueParagraphs, candidate_tally.cpp):
    the first line's and each boundary's chance of an edge with a true
    paragraph after it, once that paragraph reaches SHORTEST characters
    with no edge inside."""
    total = 0.0
    waiting = []

    def open_at(chance, length):
        nonlocal total
        if length >= SHORTEST:
            total += chance
        else:
            waiting.append((chance, length))

    if chars:
        open_at(1.0, chars[0])
    for q, c, n in zip(qs, cs, chars[1:]):
        going, waiting[:] = waiting[:], []
        for chance, length in going:
            open_at(chance * (1 - q), length + 1 + n)
        open_at(q * c, n)
    return total


LIMITS = 256  # the Length rule's limits tried: 0 to 255 (kLimits)


def choose(bk, models, model_constants):
    """The advice as estimate() (advisor/model/advice.cpp) gives it, from
    the pass's decisions and the chances of these models: the rule advised
    ("gapjoin", "indjoin-screen", "lenjoin L"), every candidate's expected
    true paragraphs kept whole, and the text's expected true paragraphs."""
    tie, place = model_constants["tie"], model_constants["limit_place"]
    qs = [chance(models[0], bd[4]) for bd in bk["bds"]]
    cs = [chance(models[1], bd[4]) for bd in bk["bds"]]
    top = max(0, min(bk["wrap"], LIMITS - 1))
    chars = [bk["bds"][0][5]] + [bd[6] for bd in bk["bds"]] if bk["bds"] else []
    marks = [bk["bds"][0][7]] + [bd[8] for bd in bk["bds"]] if bk["bds"] else []
    cands = {"gapjoin": expected_whole(qs, cs, [bd[1] for bd in bk["bds"]], chars, marks),
             "indjoin-screen": expected_whole(qs, cs, [bd[2] for bd in bk["bds"]], chars, marks)}
    # Limit L breaks where L > threshold: it makes what L - 1 makes unless
    # some threshold is L - 1.
    thresholds = {bd[3] for bd in bk["bds"]}
    limits = []
    for L in range(top + 1):
        if L == 0 or L - 1 in thresholds:
            v = expected_whole(qs, cs, [L > bd[3] for bd in bk["bds"]], chars, marks)
        limits.append(v)
    for L, v in enumerate(limits):
        cands["lenjoin %d" % L] = v
    # The text's expected true paragraphs: the first line's and each
    # boundary's (TextPass), and never fewer than the best candidate keeps.
    best_length = max(limits)
    top_whole = max(cands["gapjoin"], cands["indjoin-screen"], best_length)
    paragraphs = max(true_paragraphs(qs, cs, chars), top_whole)
    close = tie * paragraphs
    for p in ("gapjoin", "indjoin-screen"):
        if cands[p] >= top_whole - close:
            return p, cands, paragraphs
    near_result = best_length - max(close, 1e-9 * (1 + best_length))
    near = [L for L, v in enumerate(limits) if v >= near_result]
    L = 0 if not near or near[0] == 0 else near[int(place * (len(near) - 1) + 0.5)]
    return "lenjoin %d" % L, cands, paragraphs


FEW_BOUNDARIES = 30  # below this whichjoin is unsure of any text (advice.cpp)


def confidence(expected, boundaries):
    """whichjoin's confidence (confidence() in advice.cpp)."""
    if boundaries < FEW_BOUNDARIES:
        return "unsure"
    return "sure" if expected >= 0.97 else "fairly sure" if expected >= 0.8 else "unsure"


def measure(bk, rule, bindir):
    """The share of the book's true paragraphs that a rule keeps whole: from
    the scores when they have it, else (a limit above the scored ones) run
    with the built tools and scored as its benchmark scores it."""
    if rule in bk["scores"]:
        return bk["scores"][rule]
    if bindir is None:
        sys.exit("whichjoin_fit.py: %s: %s is not scored" % (bk["name"], rule))
    import whichjoin_books as syn
    import whichjoin_real as real
    meta = json.load(open(bk["path"][:-4] + ".json", encoding="utf-8"))
    if bk["family"] == SYNTHETIC:
        out = syn.run_command("echo %s | lenjoin BOOK.TXT" % rule.split()[1], bk["path"], bindir)
        return syn.score_output(out, meta["paragraphs"])
    flat, spans = real.place(open(bk["path"], "rb").read().decode("cp866"), meta["paragraphs"])
    out = syn.run_command(real.rule_command(rule, meta["ends"]), bk["path"], bindir)
    return real.whole_share(out.decode("cp866"), flat, spans)


def judge(args):
    """One book: whichjoin's choice with these models, its measured share,
    the best rule's, and the expected share."""
    bk, models, model_constants, bindir = args
    pick, cands, paragraphs = choose(bk, models, model_constants)
    expected = min(1.0, max(0.0, cands[pick] / paragraphs))
    return pick, measure(bk, pick, bindir), max(bk["scores"].values()), expected


def pool_map(function, jobs):
    """map() over at most 8 processes."""
    if len(jobs) < 2:
        return [function(j) for j in jobs]
    with multiprocessing.Pool(min(8, len(jobs))) as pool:
        return pool.map(function, jobs, chunksize=1)


def evaluate(books, models, model_constants, bindir=None, show=False):
    """Per book (bk, pick, measured, best, expected). `models` is one pair
    for every book, or a function of the book that gives its pair."""
    pair = models if callable(models) else (lambda bk: models)  # noqa: E731
    out = pool_map(judge, [(bk, pair(bk), model_constants, bindir) for bk in books])
    res = [(bk,) + r for bk, r in zip(books, out)]
    if show:
        for bk, pick, measured, best, exp in res:
            print("%-44s %-16s %5.1f best %5.1f exp %5.1f par %d" % (
                bk["name"][:44], pick, measured * 100, best * 100, exp * 100, bk["spans"]))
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


def cross_validate(books, counts, settings, model_constants, bindir=None, folds=5):
    """Each book judged by the models fitted on the books of the other
    documents (five folds by source document)."""
    group = lambda bk: bk["family"] + source(bk["name"])  # noqa: E731
    groups = sorted({group(bk) for bk in books})
    out = {}
    for f in range(folds):
        held = {g for k, g in enumerate(groups) if k % folds == f}
        models = fit_both([c for bk, c in zip(books, counts) if group(bk) not in held], settings)
        test = [bk for bk in books if group(bk) in held]
        for bk, r in zip(test, evaluate(test, models, model_constants, bindir)):
            out[id(bk)] = r
    return [out[id(bk)] for bk in books]


def sureness(res, label):
    """How often the choice is within 5 points of the best rule, by whichjoin's
    confidence (from the expected share: 0.97 and up sure, 0.8 fairly sure;
    unsure below 30 boundaries)."""
    for name in ("unsure", "fairly sure", "sure"):
        sel = [r for r in res if confidence(r[4], len(r[0]["bds"])) == name]
        good = sum(1 for r in sel if (r[3] - r[2]) * 100 <= 5)
        print("  %-6s %-11s %3d books, within 5 points of the best on %3d" % (label, name, len(sel), good))


# -- the families, each judged by a fit that never saw it -------------------

def held_out_models(counts, families, settings):
    """Per family, both models fitted on the books of every other family:
    all the fits at once, in at most 8 processes."""
    jobs = [([c for c in counts if c["family"] != f], settings, model)
            for f in families for _, model in MODELS]
    with multiprocessing.Pool(min(8, len(jobs))) as pool:
        out = pool.starmap(fit, jobs)
    return {f: (out[2 * k], out[2 * k + 1]) for k, f in enumerate(families)}


def figures(res):
    """The benchmark's figures of some books' results."""
    n = len(res)
    gap = lambda r: (r[3] - r[2]) * 100  # noqa: E731
    big = [r for r in res if r[0]["spans"] >= 10]
    sure = [r for r in res if confidence(r[4], len(r[0]["bds"])) == "sure"]
    return {"books": n,
            "advised": sum(r[2] for r in res) / n * 100,
            "best": sum(r[3] for r in res) / n * 100,
            "gap": sum(gap(r) for r in res) / n,
            "below5": sum(1 for r in big if gap(r) > 5), "big": len(big),
            "honest": sum(1 for r in res if abs(r[4] - r[2]) * 100 <= 10),
            "sure": len(sure), "sure_good": sum(1 for r in sure if gap(r) <= 5),
            "below2": sum(1 for r in res if gap(r) > 2)}


def share(part, whole, empty=100.0):
    """part of whole in percent; `empty` of none."""
    return 100.0 * part / whole if whole else empty


# What the issue asks of the held-out figures: (heading, applies to a row, met).
CRITERIA = (
    ("gap<=1.5", lambda fam: fam != "all", lambda f: f["gap"] <= 1.5),
    (">5 below<=5%", lambda fam: fam != "all", lambda f: share(f["below5"], f["big"], 0) <= 5),
    ("est.>=85%", lambda fam: fam != "all", lambda f: share(f["honest"], f["books"]) >= 85),
    ("sure>=97%", lambda fam: True, lambda f: share(f["sure_good"], f["sure"]) >= 97),
    ("none >2 below", lambda fam: fam == SYNTHETIC, lambda f: f["below2"] == 0),
    ("all gap<=1", lambda fam: fam == "all", lambda f: f["gap"] <= 1),
)


def family_table(rows):
    """The figures of each family and of all, and which criteria they meet."""
    print("%-14s %5s %7s %6s %5s | %-17s | %-10s | %-16s | %8s" % (
        "family", "books", "advised", "best", "gap", "10+ par. >5 below", "est. <=10",
        "sure: within 5", ">2 below"))
    for fam, f in rows:
        print("%-14s %5d %6.1f%% %5.1f%% %5.2f | %3d of %3d %5.1f%% | %3d %5.1f%% | %3d of %3d %5.1f%% | %8d"
              % (fam, f["books"], f["advised"], f["best"], f["gap"], f["below5"], f["big"],
                 share(f["below5"], f["big"], 0), f["honest"], share(f["honest"], f["books"]),
                 f["sure_good"], f["sure"], share(f["sure_good"], f["sure"]), f["below2"]))
    print()
    print("done when:     " + " ".join("%-13s" % c[0] for c in CRITERIA))
    met_all = True
    for fam, f in rows:
        marks = []
        for _, applies, met in CRITERIA:
            if not applies(fam):
                marks.append("-")
            else:
                ok = met(f)
                met_all = met_all and ok
                marks.append("met" if ok else "NOT MET")
        print("%-14s " % fam + " ".join("%-13s" % m for m in marks))
    return met_all


def worst(res, n=10):
    """The books furthest below the best rule (name, advised, best, gap, expected)."""
    for bk, pick, measured, best, exp in sorted(res, key=lambda r: (r[2] - r[3], r[0]["name"]))[:n]:
        if best - measured <= 0:
            break
        top = max(bk["scores"], key=lambda k: bk["scores"][k])
        print("  %-46s %-16s %5.1f%% | %-16s %5.1f%% | gap %5.1f | expected %5.1f%% (%s)" % (
            bk["name"][:46], pick, measured * 100, top, best * 100, (best - measured) * 100,
            exp * 100, confidence(exp, len(bk["bds"]))))


def faithfulness(books, head, bindir):
    """choose() with the committed weights, against what the built whichjoin
    advised and expected on each book (its rows.json)."""
    models = committed_weights(head["fields"])
    res = evaluate(books, models, head["model"], bindir)
    differ = []
    far = 0.0
    for bk, pick, measured, best, exp in res:
        off = abs(exp - bk["expected"])
        far = max(far, off)
        # whichjoin writes the share to 4 decimals
        if pick != bk["advised"] or off > 0.00051:
            differ.append((bk, pick, exp))
    print("replay agrees with whichjoin on %d of %d books (the same advice, the expected share "
          "within 0.05 points; the furthest %.3f points)" % (len(res) - len(differ), len(res),
                                                              far * 100))
    for bk, pick, exp in differ:
        print("  %-46s whichjoin %-16s %6.2f%% | replay %-16s %6.2f%%" % (
            bk["name"][:46], bk["advised"], bk["expected"] * 100, pick, exp * 100))
    return not differ


def families(program, args):
    """Every family judged by the models fitted on the books of the others,
    and the replay of whichjoin's choice checked against whichjoin."""
    settings, flags = options(args, committed_settings())
    head, books = benchmark_books(program)
    bindir = os.path.dirname(os.path.abspath(program))
    constants = dict(head["model"])
    rest = []
    it = iter(flags)
    for a in it:
        if a in ("--tie", "--limit-place"):
            constants[a[2:].replace("-", "_")] = float(next(it))
        else:
            rest.append(a)
    if [a for a in rest if a != "-v"]:
        sys.exit(__doc__)
    counts = counted(books)
    try:
        committed = read_rows()["books"]
    except SystemExit:
        committed = None
    if committed is None or ([(c["family"], c["name"], c["counts"]) for c in counts] !=
                             [(c["family"], c["name"], c["counts"]) for c in committed]):
        print("note: bench/edge_rows.gz is not what these books give now; the fits below use "
              "the books as the pass reads them now")
    names = sorted({bk["family"] for bk in books})
    if len(names) < 2:
        sys.exit("whichjoin_fit.py: one family alone: nothing to leave out")
    held = held_out_models(counts, names, settings)
    res = evaluate(books, lambda bk: held[bk["family"]], constants, bindir)
    print("Each family judged by the models fitted on the books of the other families")
    print("(settings: %s; tie %g, limit place %g)" % (settings_text(settings), constants["tie"],
                                                      constants["limit_place"]))
    print()
    rows = [(f, figures([r for r in res if r[0]["family"] == f])) for f in names]
    rows.append(("all", figures(res)))
    met = family_table(rows)
    if "-v" in rest:
        for f in names:
            print()
            print("worst books of %s, held out:" % f)
            worst([r for r in res if r[0]["family"] == f])
    print()
    faithful = faithfulness(books, head, bindir)
    return 0 if met and faithful else 1


# -- the commands -----------------------------------------------------------

def options(args, defaults=SETTINGS):
    """The settings named on the command line, and the flags left."""
    settings = dict(defaults)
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
    bindir = os.path.dirname(os.path.abspath(program))
    rows = read_rows()
    settings = committed_settings()
    by_name = {(b["family"], b["name"]): b for b in rows["books"]}
    try:
        counts = [by_name[(bk["family"], bk["name"])] for bk in books]
    except KeyError as e:
        sys.exit("whichjoin_fit.py: book %s %s is not in bench/edge_rows.gz: write the rows "
                 "again (bench/whichjoin-refit)" % e.args[0])
    models = fit_both(counts, settings)
    names = sorted({bk["family"] for bk in books})
    for fam in names:
        summarize(evaluate([bk for bk in books if bk["family"] == fam], models, head["model"],
                           bindir, show="-v" in flags), fam)
    if "-cv" in flags:
        res = cross_validate(books, counts, settings, head["model"], bindir)
        for fam in names:
            summarize([r for r in res if r[0]["family"] == fam], fam + ", held out")
        for fam in names:
            sureness([r for r in res if r[0]["family"] == fam], fam)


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
    elif command == "families" and args:
        sys.exit(families(args[0], args[1:]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
