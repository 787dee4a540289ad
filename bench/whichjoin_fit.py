#!/usr/bin/env python3
"""Fits whichjoin's model of paragraph edges (whichjoin/edge_weights.cpp) on
the books of both benchmarks, after bench/whichjoin-accuracy and
bench/whichjoin-real have made and scored them (their rows.json hold every
rule's measured share).

Each boundary between two text lines of a book is labelled from the true
paragraphs: inside one (no edge), at the start or end of one (an edge), or
neither (a heading, a table: left out). The signals are those of
whichjoin/edge_model.hpp, read as the one pass reads them (the wrap width
and the text's style so far). A logistic regression of "an edge here" on the
signals, each book weighed alike, gives the weights. The script then plays
whichjoin's choice with them and prints what it expects on both benchmarks.

    whichjoin_fit.py [-v] [-w]     -v: every book; -w: write the weights
    whichjoin_fit.py calibrate     the line that maps the built whichjoin's raw
                                   expected share to the measured one
                                   (ModelParameters::share_base and the rest)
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


class Width:
    """Online wrap-width estimate: the width at most 1 in 200 text lines exceed, so far."""
    def __init__(self):
        self.h = [0] * 513
        self.n = 0
        self.w = 0
    def add(self, n):
        self.h[min(n, 512)] += 1
        self.n += 1
        if self.n <= 64 or self.n % 64 == 0:
            allowed = self.n * 0.005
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
        word = len(t.split(" ", 1)[0])
        cur = {"n": len(t), "ind": ind, "end": end_kind(t), "start": start_kind(t), "word": word,
               "line": line}
        if prev is not None:
            out.append({"a": prev, "b": cur, "gap": gap, "W": width.w})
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


def label(texts, bds, flat, spans):
    """E, C or None per boundary, from the truth spans in the flat text."""
    pos = 0
    ends = []
    for t in texts:
        pos += len(real.normal(t["line"]))
        ends.append(pos)
    starts = [a for a, b in spans]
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
            if j < len(spans) and not re.search(r"\w", flat[p:spans[j][0]]):
                lab = "E"
            if i >= 0 and spans[i][0] == p:
                lab = "E"
        labels.append(lab)
    return labels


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
        books.append({"row": r, "texts": texts, "bds": bds, "labels": labels, "kind": kind,
                      "width": meta["width"], "spans": len(spans)})
    return books


def fit(books, iters=1500, l2=1.0):
    # aggregate feature vectors
    agg = {}
    for bk in books:
        n = sum(1 for l in bk["labels"] if l)
        if not n: continue
        w = 200.0 / max(n, 50) * (SYN_WEIGHT if bk["kind"] == "syn" else 1.0)
        for bd, lab in zip(bk["bds"], bk["labels"]):
            if not lab: continue
            key = tuple(sorted(features(bd)))
            e, c = agg.get(key, (0.0, 0.0))
            agg[key] = (e + (w if lab == "E" else 0), c + (w if lab == "C" else 0))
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


TEMPERATURE = float(os.environ.get("TEMPERATURE", "1"))
EXTRA = os.environ.get("EXTRA", "1") == "1"


def q_of(model, bd):
    bias, w = model
    z = (bias + sum(w.get(f, 0.0) for f in features(bd))) / TEMPERATURE
    return 1 / (1 + math.exp(-max(-30, min(30, z))))


HEADW = 0.5
# The style bins of ModelParameters (rare_share, some_share).
RARE = 0.03
SOME = float(os.environ.get("SOME", "0.12"))
# The synthetic books weigh more in the fit: they are fewer, and prose.
SYN_WEIGHT = float(os.environ.get("SYN_WEIGHT", "8"))
ONLINE = True


def prose_weight(lines, end):
    return 1.0 if lines >= 2 or end in ("sent", "closed", "colon") else HEADW


def expected_whole(qs, breaks, ends):
    """Sum of P(match) over the paragraphs the rule makes."""
    total = 0.0
    acc = 1.0
    n = 1
    for q, br, e in zip(qs, breaks, ends):
        if br:
            total += acc * q * prose_weight(n, e)
            acc = q
            n = 1
        else:
            acc *= (1 - q)
            n += 1
    return total + acc * prose_weight(n, ends[-1] if ends else "sent")


def additive(qs, breaks, ends, miss=2.0):
    return -sum((1 - q) if br else miss * q for q, br in zip(qs, breaks))


OBJ = expected_whole


def choose(bk, model, tie=0.005):
    qs = [q_of(model, bd) for bd in bk["bds"]]
    W = bk["width"] + 2
    dec = [decisions(bd, W) for bd in bk["bds"]]
    ends = [bd["a"]["end"] for bd in bk["bds"]]
    cands = {}
    cands["gapjoin"] = OBJ(qs, [d[0] for d in dec], ends)
    cands["indjoin-screen"] = OBJ(qs, [d[1] for d in dec], ends)
    for L in range(W + 1):
        cands["lenjoin %d" % L] = OBJ(qs, [d[2][L] for d in dec], ends)
    units = OBJ(qs, [q > 0.5 for q in qs], ends)
    best = max(cands.values())
    pref = ["gapjoin", "indjoin-screen"]
    within = [k for k in cands if cands[k] >= best - tie * units]
    pick = None
    for p in pref:
        if p in within:
            pick = p
            break
    if pick is None:
        lens = sorted(int(k.split()[1]) for k in within if k.startswith("lenjoin"))
        # middle of the run containing the best
        bestk = max((k for k in within if k.startswith("lenjoin")), key=lambda k: cands[k])
        pick = bestk
    return pick, cands, units


def evaluate(books, model, show=False):
    res = []
    for bk in books:
        pick, cands, units = choose(bk, model)
        sc = bk["row"]["scores"]
        measured = sc.get(pick, None)
        best = max(sc.values())
        exp = expected_whole([q_of(model, bd) for bd in bk["bds"]], [d for d in [None]] * 0) if False else cands[pick] / units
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


def main():
    global OBJ
    realb = load("real")
    syn = load("syn")
    model = fit(realb + syn)
    for k, v in sorted(model[1].items()):
        print("%-20s %6.2f" % (k, v))
    print("bias", model[0])
    if "-a" in sys.argv:
        OBJ = additive
    r1 = evaluate(realb, model, show="-v" in sys.argv)
    r2 = evaluate(syn, model, show="-v" in sys.argv)
    summarize(r1, "real")
    summarize(r2, "syn")
    if "-w" in sys.argv:
        emit(model, os.path.join(ROOT, "whichjoin", "edge_weights.cpp"))


ENDS = ["sent", "closed", "colon", "punct", "word", "hyph", "khyph"]
STARTS = ["cap", "small", "digit", "dash", "bullet", "other"]
GAPS = ["none", "empty", "blank"]


def emit(model, path):
    bias, w = model
    g = lambda name: w.get(name, 0.0)  # noqa: E731
    fmt = lambda xs: "{" + ", ".join("%.4f" % x for x in xs) + "}"  # noqa: E731
    lines = []
    lines.append("// Written by bench/whichjoin_fit.py: a logistic regression of \"a paragraph edge")
    lines.append("// stands here\" on the signals of edge_model.hpp, over the boundaries of the")
    lines.append("// real and the synthetic books of bench/ whose truth is known. Do not edit.")
    lines.append('#include "whichjoin/edge_model.hpp"')
    lines.append("")
    lines.append("namespace whichjoin {")
    lines.append("")
    lines.append("const EdgeWeights kEdgeWeights = {")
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
    lines.append("};")
    lines.append("")
    lines.append("} // namespace whichjoin")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def least_squares(rows, ys):
    n = len(rows[0])
    a = [[sum(r[i] * r[j] for r in rows) + (1e-6 if i == j else 0) for j in range(n)] for i in range(n)]
    b = [sum(r[i] * y for r, y in zip(rows, ys)) for i in range(n)]
    for i in range(n):
        p = max(range(i, n), key=lambda k: abs(a[k][i]))
        a[i], a[p], b[i], b[p] = a[p], a[i], b[p], b[i]
        for k in range(n):
            if k != i:
                f = a[k][i] / a[i][i]
                a[k] = [x - f * y for x, y in zip(a[k], a[i])]
                b[k] -= f * b[i]
    return [b[i] / a[i][i] for i in range(n)]


def calibrate():
    """The built whichjoin's raw share (the "raw_share" of its JSON) and the
    text's shape against the measured share of the advised command."""
    import subprocess
    rows, ys = [], []
    for kind in ("real", "syn"):
        d = os.path.join(B, "real-books" if kind == "real" else "books")
        for r in json.load(open(os.path.join(d, "rows.json"))):
            a = json.loads(subprocess.run([os.path.join(B, "bin", "whichjoin"), "--json",
                                           os.path.join(d, r["book"] + ".TXT")],
                                          capture_output=True, text=True, check=True).stdout)
            key = a["tool"] if a["limit"] is None else "lenjoin %d" % a["limit"]
            key = {"gapjoin-screen": "gapjoin"}.get(key, key)
            if key not in r["scores"]:
                continue
            lines = a["lines"]
            text = max(1, lines - a["empty_lines"] - a["blank_lines"])
            width = a["wrap_width"] or 1
            short = sum(v for k, v in a["histogram"] if 0 < k < 0.6 * width) / text
            rows.append([1, a["raw_share"], a["empty_lines"] / max(lines, 1),
                         a["indented_lines"] / text, short, a["sentence_end_lines"] / text])
            ys.append(r["scores"][key])
    names = ["share_base", "share_scale", "share_empty", "share_indented", "share_short",
             "share_sentence"]
    for n, v in zip(names, least_squares(rows, ys)):
        print("%-16s %.3f" % (n, v))


if __name__ == "__main__":
    if sys.argv[1:2] == ["calibrate"]:
        calibrate()
    else:
        main()
