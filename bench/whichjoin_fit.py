#!/usr/bin/env python3
"""Fits whichjoin's model of paragraph edges (advisor/edge_weights.cpp) on
the books of both benchmarks, after bench/whichjoin-accuracy and
bench/whichjoin-real have made and scored them (their rows.json hold every
rule's measured share).

Each boundary between two text lines of a book is labelled from the true
paragraphs: inside one (no edge), at the start or end of one (an edge), or
neither (a heading, a table: left out). The signals are those of
advisor/edge_model.hpp, read as the one pass reads them (the wrap width
and the text's style so far). A logistic regression of "an edge here" on the
signals, each book weighed alike, gives the weights. The script then plays
whichjoin's choice with them and prints what it expects on both benchmarks.

A second regression, on the same signals, gives the chance that a true
paragraph (and not a heading, a list entry or a table row) begins on the
next line; the expected share is then the expected true paragraphs kept
whole over the expected true paragraphs, with no mapping fitted after.

    whichjoin_fit.py [-v] [-w] [-cv]   -v: every book; -w: write the weights;
                                       -cv: judge each book by the models
                                       fitted on the other documents' books
                                       (five folds by source document), and
                                       what the sureness means there
"""
import bisect
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import whichjoin_real as real  # noqa: E402

B = os.path.join(ROOT, "build", "bench")
SENT = set(".!?")
BULLETS = set("*+\u2022\u00b7o")


def lines_of(data):
    text = data.decode("cp866")
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    ls = text.split("\n")
    if ls and ls[-1] == "":
        ls.pop()
    return ls


def end_kind(t):
    c = t[-1]
    if c == "-":
        return "khyph" if len(t) >= 2 and t[-2] == " " else "hyph"
    if c in SENT:
        return "sent"
    s = t.rstrip("\"')]»")
    if s and s != t and s[-1] in SENT:
        return "closed"
    if c == ":":
        return "colon"
    if c.isalnum() or c == ",":
        return "word"
    return "punct"


def start_kind(t):
    c = t[0]
    if c.isupper():
        return "cap"
    if c.islower():
        return "small"
    if c.isdigit():
        return "digit"
    if c in "-\"'«":
        return "dash" if not (c == "-" and len(t) > 1 and t[1] == " ") else "bullet"
    if c in BULLETS and len(t) > 1 and t[1] == " ":
        return "bullet"
    return "other"


def room_bin(room):
    if room < 0: return 0
    if room <= 2: return 1
    if room <= 6: return 2
    if room <= 12: return 3
    if room <= 24: return 4
    return 5


# ModelParameters::width_overflow
OVERFLOW = float(os.environ.get("OVERFLOW", "0.20"))


class Width:
    """Online wrap-width estimate: the width at most OVERFLOW of the text lines exceed, so far."""
    def __init__(self):
        self.h = [0] * 513
        self.n = 0
        self.w = 0
    def add(self, n):
        self.h[min(n, 512)] += 1
        self.n += 1
        if self.n <= 64 or self.n % 64 == 0:
            allowed = self.n * OVERFLOW
            above = 0
            for w in range(512, -1, -1):
                if above + self.h[w] > allowed:
                    self.w = w
                    break
                above += self.h[w]


def boundaries(ls, online=True):
    """Per boundary between consecutive text lines: dict of raw facts."""
    out = []
    prev = None
    gap = "none"
    width = Width()
    texts = []
    indents = [0] * 65  # the text lines' indentations so far; `usual` is the commonest
    usual = 0
    for line in ls:
        if line == "":
            gap = "empty"
            continue
        t = line.lstrip(" ")
        if t == "":
            if gap != "empty": gap = "blank"
            continue
        ind = len(line) - len(t)
        width.add(len(line))
        indents[min(ind, 64)] += 1
        if indents[min(ind, 64)] > indents[usual]:
            usual = min(ind, 64)
        word = len(t.split(" ", 1)[0])
        cur = {"n": len(t), "ind": ind, "end": end_kind(t), "start": start_kind(t), "word": word,
               "line": line}
        if prev is not None:
            out.append({"a": prev, "b": cur, "gap": gap, "W": width.w, "usual": usual})
        texts.append(cur)
        prev = cur
        gap = "none"
    if not online:
        W = width.w
        for o in out:
            o["W"] = W
    return texts, out


def context(bds):
    if ONLINE:
        g = i = 0
        for k, b in enumerate(bds):
            g += b["gap"] != "none"
            i += b["gap"] == "none" and b["b"]["ind"] > b["a"]["ind"]
            n = k + 1
            ge, gi = g / n, i / n
            gc = "g0" if ge < RARE else "g1" if ge < SOME else "g2"
            ic = "i0" if gi < RARE else "i1" if gi < SOME else "i2"
            b["ctx"] = (gc, ic)
        return
    n = max(1, len(bds))
    ge = sum(1 for b in bds if b["gap"] != "none") / n
    gi = sum(1 for b in bds if b["gap"] == "none" and b["b"]["ind"] > b["a"]["ind"]) / n
    gc = "g0" if ge < RARE else "g1" if ge < SOME else "g2"
    ic = "i0" if gi < RARE else "i1" if gi < SOME else "i2"
    for b in bds:
        b["ctx"] = (gc, ic)


def features(bd):
    a, b = bd["a"], bd["b"]
    gc, ic = bd["ctx"]
    sep = bd["gap"] if bd["gap"] != "none" else ("more" if b["ind"] > a["ind"] else "none")
    f = ["ctxgap=%s&%s" % (gc, bd["gap"]), "ctxind=%s&%s" % (ic, "more" if b["ind"] > a["ind"] else "no"),
         "style=%s%s&%s&%s" % (gc, ic, sep, a["end"] if a["end"] in ("sent", "word") else "x")]
    f.append("gap=" + bd["gap"])
    f.append("end=" + a["end"])
    f.append("start=" + b["start"])
    room = bd["W"] - (a["ind"] + a["n"] + 1 + b["word"])
    rb = room_bin(room)
    f.append("room=%d" % rb)
    if b["ind"] > a["ind"]: f.append("ind=more")
    elif b["ind"] < a["ind"]: f.append("ind=less")
    else: f.append("ind=same")
    f.append("endroom=%s%d" % (a["end"], min(rb, 2)))
    if b["ind"] > 0 and bd["gap"] == "none": f.append("bind")
    if BLOCK:
        f.append("block=%d%d" % (a["ind"] > bd["usual"], b["ind"] > bd["usual"]))
    if CODE:
        f.append("code=%d%d" % (code_like(a["line"]), code_like(b["line"])))
    if EXTRA:
        short_next = (b["ind"] + b["n"]) * 10 < bd["W"] * 6
        short_first = (a["ind"] + a["n"]) * 10 < bd["W"] * 6
        f.append("shape=%d%d&%s" % (short_first, short_next, bd["gap"] != "none"))
    return f


def decisions(bd, width_max):
    """Break or not for gap, indent, and length limits 0..width_max."""
    a = bd["a"]
    gap = bd["gap"]
    g = gap == "empty"
    ind = gap != "none" or bd["b"]["ind"] > 0
    hy = a["end"] in ("hyph", "khyph")
    sent = a["end"] == "sent"
    lens = []
    for L in range(width_max + 1):
        br = sent or (a["n"] < L and not hy) or (L > 0 and gap != "none")
        lens.append(br)
    return g, ind, lens


def line_ends_and_starts(texts, spans):
    """Where each text line ends in the flat text, and where each truth span starts."""
    pos = 0
    ends = []
    for t in texts:
        pos += len(real.normal(t["line"]))
        ends.append(pos)
    return ends, [a for a, b in spans]


def label(texts, bds, flat, spans):
    """E, C or None per boundary, from the truth spans in the flat text."""
    ends, starts = line_ends_and_starts(texts, spans)
    labels = []
    for k in range(len(bds)):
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


def start_labels(texts, bds, flat, spans):
    """1 where a true paragraph starts on the next line, 0 where the next line
    stands in no true paragraph (a heading, a list entry, a table), None
    inside a paragraph."""
    ends, starts = line_ends_and_starts(texts, spans)
    out = []
    for k in range(len(bds)):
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


def load(kind):
    rows = json.load(open(os.path.join(B, "real-books" if kind == "real" else "books", "rows.json")))
    books = []
    for r in rows:
        d = os.path.join(B, "real-books" if kind == "real" else "books")
        data = open(os.path.join(d, r["book"] + ".TXT"), "rb").read()
        meta = json.load(open(os.path.join(d, r["book"] + ".json"), encoding="utf-8"))
        ls = lines_of(data)
        texts, bds = boundaries(ls, online=ONLINE)
        context(bds)
        flat, spans = real.place(data.decode("cp866"), meta["paragraphs"])
        labels = label(texts, bds, flat, spans)
        counts = start_labels(texts, bds, flat, spans)
        books.append({"row": r, "texts": texts, "bds": bds, "labels": labels, "counts": counts,
                      "kind": kind,
                      "width": meta["width"], "spans": len(spans)})
    return books


def fit(books, iters=5000, l2=1.0, labels="labels", yes="E"):
    """A logistic regression of labels == yes on the features, each book weighed alike."""
    agg = {}
    for bk in books:
        n = sum(1 for l in bk[labels] if l is not None)
        if not n: continue
        w = 200.0 / max(n, 50) * (SYN_WEIGHT if bk["kind"] == "syn" else 1.0)
        for bd, lab in zip(bk["bds"], bk[labels]):
            if lab is None: continue
            key = tuple(sorted(features(bd)))
            e, c = agg.get(key, (0.0, 0.0))
            agg[key] = (e + (w if lab == yes else 0), c + (w if lab != yes else 0))
    names = sorted({f for k in agg for f in k})
    idx = {n: i for i, n in enumerate(names)}
    rows = [([idx[f] for f in k], e, c) for k, (e, c) in agg.items()]
    wts = [0.0] * len(names)
    bias = 0.0
    lr = 2.0
    tot = sum(e + c for _, e, c in rows)
    for it in range(iters):
        g = [0.0] * len(names)
        gb = 0.0
        for fs, e, c in rows:
            z = bias + sum(wts[i] for i in fs)
            p = 1 / (1 + math.exp(-max(-30, min(30, z))))
            d = p * (e + c) - e
            gb += d
            for i in fs:
                g[i] += d
        bias -= lr * gb / tot
        for i in range(len(names)):
            wts[i] -= lr * (g[i] / tot + l2 * wts[i] / tot)
    return bias, dict(zip(names, wts))


CODE = os.environ.get("CODE", "1") == "1"
# A line that begins or ends like a line of program code (code_like in advisor/edge_model.cpp).
CODE_STARTS = set("#{}/*(;<$|[")
CODE_ENDS = set(";{}(\\")


def code_like(line):
    t = line.lstrip(" ")
    return t[0] in CODE_STARTS or t[-1] in CODE_ENDS


TEMPERATURE = float(os.environ.get("TEMPERATURE", "1"))
EXTRA = os.environ.get("EXTRA", "1") == "1"
BLOCK = os.environ.get("BLOCK", "1") == "1"


def q_of(model, bd):
    bias, w = model
    z = (bias + sum(w.get(f, 0.0) for f in features(bd))) / TEMPERATURE
    return 1 / (1 + math.exp(-max(-30, min(30, z))))


# The style bins of ModelParameters (rare_share, some_share).
RARE = 0.03
SOME = float(os.environ.get("SOME", "0.12"))
# The synthetic books weigh more in the fit: they are fewer, and prose.
# Judged held out, 4 did better on the real books than 8 (gap 1.5 against
# 1.9 points) and the same on the synthetic ones.
SYN_WEIGHT = float(os.environ.get("SYN_WEIGHT", "4"))
ONLINE = True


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


def choose(bk, models, tie=0.015, place=0.6):  # ModelParameters::tie, limit_place
    model, start = models
    qs = [q_of(model, bd) for bd in bk["bds"]]
    cs = [q_of(start, bd) for bd in bk["bds"]]
    W = bk["width"] + 2
    top = min(bk["bds"][-1]["W"], W) if bk["bds"] else W  # the pass's wrap width
    dec = [decisions(bd, W) for bd in bk["bds"]]
    cands = {}
    cands["gapjoin"] = expected_whole(qs, cs, [d[0] for d in dec])
    cands["indjoin-screen"] = expected_whole(qs, cs, [d[1] for d in dec])
    limits = [expected_whole(qs, cs, [d[2][L] for d in dec]) for L in range(top + 1)]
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


def evaluate(books, model, show=False):
    res = []
    for bk in books:
        pick, cands, units = choose(bk, model)
        sc = bk["row"]["scores"]
        measured = sc.get(pick, None)
        best = max(sc.values())
        exp = min(1.0, cands[pick] / units)
        res.append((bk, pick, measured, best, exp))
        if show:
            print("%-44s %-16s %5.1f best %5.1f exp %5.1f par %d" % (bk["row"]["book"][:44], pick,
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


def fit_both(books):
    return fit(books), fit(books, labels="counts", yes=1)


def source(book):
    """The document a book was rendered from: its renderings fall in one fold."""
    return re.sub(r"-(w3m|elinks|links|lynx|html2text|pandoc|man)\d+$", "", book)


def cross_validate(realb, syn, folds=5):
    """Each book judged by the models fitted on the books of the other
    documents (five folds by source document)."""
    books = realb + syn
    groups = sorted({bk["kind"] + source(bk["row"]["book"]) for bk in books})
    out = {}
    for f in range(folds):
        held = {g for k, g in enumerate(groups) if k % folds == f}
        models = fit_both([bk for bk in books if bk["kind"] + source(bk["row"]["book"]) not in held])
        test = [bk for bk in books if bk["kind"] + source(bk["row"]["book"]) in held]
        for bk, r in zip(test, evaluate(test, models)):
            out[id(bk)] = r
    return [out[id(bk)] for bk in realb], [out[id(bk)] for bk in syn]


def sureness(res, label):
    """How often the choice is within 5 points of the best rule, by whichjoin's
    confidence (from the expected share: 0.9 and up sure, 0.8 fairly sure)."""
    for name, lo, hi in (("unsure", -9, 0.8), ("fairly sure", 0.8, 0.9), ("sure", 0.9, 9)):
        sel = [r for r in res if lo <= r[4] < hi]
        good = sum(1 for r in sel if (r[3] - r[2]) * 100 <= 5)
        print("  %-6s %-11s %3d books, within 5 points of the best on %3d" % (label, name, len(sel), good))


def main():
    realb = load("real")
    syn = load("syn")
    models = fit_both(realb + syn)
    for k, v in sorted(models[0][1].items()):
        print("%-20s %6.2f" % (k, v))
    print("bias", models[0][0])
    r1 = evaluate(realb, models, show="-v" in sys.argv)
    r2 = evaluate(syn, models, show="-v" in sys.argv)
    summarize(r1, "real")
    summarize(r2, "syn")
    if "-cv" in sys.argv:
        c1, c2 = cross_validate(realb, syn)
        summarize(c1, "real, held out")
        summarize(c2, "syn, held out")
        sureness(c1, "real")
        sureness(c2, "syn")
    if "-w" in sys.argv:
        emit(models, os.path.join(ROOT, "advisor", "edge_weights.cpp"))


ENDS = ["sent", "closed", "colon", "punct", "word", "hyph", "khyph"]
STARTS = ["cap", "small", "digit", "dash", "bullet", "other"]
GAPS = ["none", "empty", "blank"]


def emit(models, path):
    lines = []
    lines.append("// Written by bench/whichjoin_fit.py: logistic regressions of \"a paragraph edge")
    lines.append("// stands here\" and of \"a true paragraph begins on the next line\" on the")
    lines.append("// signals of edge_model.hpp, over the boundaries of the real and the synthetic")
    lines.append("// books of bench/ whose truth is known. Do not edit.")
    lines.append('#include "advisor/edge_model.hpp"')
    lines.append("")
    lines.append("namespace whichjoin {")
    for name, model in zip(("kEdgeWeights", "kStartWeights"), models):
        lines.append("")
        lines += weights(name, model)
    lines.append("")
    lines.append("} // namespace whichjoin")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def weights(cname, model):
    bias, w = model
    g = lambda name: w.get(name, 0.0)  # noqa: E731
    fmt = lambda xs: "{" + ", ".join("%.4f" % x for x in xs) + "}"  # noqa: E731
    lines = []
    lines.append("const EdgeWeights %s = {" % cname)
    lines.append("    %.4f," % bias)
    lines.append("    %s," % fmt([g("gap=" + x) for x in GAPS]))
    lines.append("    %s," % fmt([g("end=" + x) for x in ENDS]))
    lines.append("    %s," % fmt([g("start=" + x) for x in STARTS]))
    lines.append("    %s," % fmt([g("room=%d" % i) for i in range(6)]))
    lines.append("    %s," % fmt([g("ind=" + x) for x in ("more", "less", "same")]))
    lines.append("    {%s}," % ", ".join(fmt([g("endroom=%s%d" % (e, i)) for i in range(3)]) for e in ENDS))
    lines.append("    %.4f," % g("bind"))
    lines.append("    {%s}," % ", ".join(fmt([g("ctxgap=g%d&%s" % (s, x)) for x in GAPS]) for s in range(3)))
    lines.append("    {%s}," % ", ".join(fmt([g("ctxind=i%d&%s" % (s, x)) for x in ("no", "more")]) for s in range(3)))
    style = []
    for gs in range(3):
        inner = []
        for i_s in range(3):
            seps = []
            for sep in ("none", "empty", "blank", "more"):
                seps.append(fmt([g("style=g%di%d&%s&%s" % (gs, i_s, sep, e)) for e in ("sent", "word", "x")]))
            inner.append("{" + ", ".join(seps) + "}")
        style.append("{" + ", ".join(inner) + "}")
    lines.append("    {%s}," % ", ".join(style))
    shape = []
    for first in (0, 1):
        shape.append("{" + ", ".join(fmt([g("shape=%d%d&%s" % (first, nxt, gap)) for gap in ("False", "True")])
                                       for nxt in (0, 1)) + "}")
    lines.append("    {%s}," % ", ".join(shape))
    lines.append("    {%s}," % ", ".join(fmt([g("block=%d%d" % (first, nxt)) for nxt in (0, 1)])
                                       for first in (0, 1)))
    lines.append("    {%s}," % ", ".join(fmt([g("code=%d%d" % (first, nxt)) for nxt in (0, 1)])
                                       for first in (0, 1)))
    lines.append("};")
    return lines


if __name__ == "__main__":
    main()
