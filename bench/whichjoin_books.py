#!/usr/bin/env python3
"""Books with known paragraphs, and the score of a joining command on them.

make BOOKDIR        writes the books (UTF-8, converted to CP866 by the caller)
                    and, beside each, the true paragraphs
score BOOKDIR BIN   runs whichjoin's advice, every tool and limit, and the
                    README's recipe on every book and prints the table
"""
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

FORTUNES = "/usr/share/games/fortunes/ru"
STYLES = ["empty lines", "indented", "both", "neither", "ragged"]
# Width, line ends and hyphenation, cycled through for every style.
VARIANTS = [
    (50, "CRLF", "none"), (54, "LF", "some"), (58, "CRLF", "heavy"), (62, "LF", "none"),
    (66, "CRLF", "some"), (70, "LF", "heavy"), (74, "CRLF", "none"), (78, "LF", "some"),
]
VOWELS = set("аеёиоуыэюяАЕЁИОУЫЭЮЯ")
REPLACE = {"«": '"', "»": '"', "„": '"', "“": '"', "”": '"', "‘": "'", "’": "'", "—": "-",
           "–": "-", "…": "...", "\t": " ", "\u00a0": " "}


def cp866_safe(text):
    out = []
    for ch in text:
        ch = REPLACE.get(ch, ch)
        try:
            ch.encode("cp866")
            out.append(ch)
        except UnicodeEncodeError:
            pass
    return "".join(out)


def fortune_paragraphs():
    """Paragraphs of the fortunes: a dialogue line starts a paragraph of its own."""
    paragraphs = []
    for name in sorted(os.listdir(FORTUNES)):
        path = os.path.join(FORTUNES, name)
        if name.endswith((".dat", ".u8")) or os.path.islink(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for fortune in text.split("\n%\n"):
            current = ""
            parts = []
            for raw in fortune.split("\n"):
                line = cp866_safe(raw).strip()
                if not line or re.match(r"^(--|-\s*-)", line) or raw.startswith("\t"):
                    if current:
                        parts.append(current)
                    current = ""
                    continue
                if line.startswith("-") and current:
                    parts.append(current)
                    current = ""
                if current.endswith("-") and not current.endswith(" -"):
                    current += line  # the source's own split word
                else:
                    current = (current + " " + line).strip()
            if current:
                parts.append(current)
            for p in parts:
                p = re.sub(r" +", " ", p).strip()
                if len(p) >= 8 and not p.isupper():
                    paragraphs.append(p)
    return paragraphs


def book_paragraphs(pool, rng, count):
    """Prose paragraphs of one to four fortunes; dialogue lines stay alone."""
    out = []
    while len(out) < count:
        p = pool[rng.randrange(len(pool))]
        if not p.startswith("-"):
            for _ in range(rng.choice([0, 0, 1, 1, 2, 3])):
                q = pool[rng.randrange(len(pool))]
                if not q.startswith("-"):
                    p += " " + q
        out.append(p)
    return out


def split_word(word, room, level, rng):
    """Where to break a word that does not fit: (head with its hyphen, rest) or None."""
    if level == "none" or room < 3:
        return None
    # A word's own hyphen is the first place to break it.
    if "-" in word[1:-1]:
        cut = word.rfind("-", 0, room)
        if cut > 0 and word[cut - 1].isalpha() and word[cut + 1:cut + 2].isalpha():
            return word[:cut + 1], word[cut + 1:]
    letters = sum(ch.isalpha() for ch in word)
    if level == "some" and (letters < 7 or rng.random() > 0.4):
        return None
    if level == "heavy" and letters < 4:
        return None
    best = None
    for i in range(2, min(len(word) - 2, room - 1) + 1):
        head, tail = word[:i], word[i:]
        if not (head[-1].isalpha() and tail[0].isalpha() and tail[1:2].isalpha()):
            continue
        if not (head[-2:-1].isalpha()):
            continue
        if head[-1] in VOWELS or (tail[0] not in VOWELS and head[-1] not in VOWELS):
            best = i
    if best is None:
        return None
    return word[:best] + "-", word[best:]


def wrap(paragraph, width, indent, level, justify, rng):
    words = paragraph.split(" ")
    lines, line = [], " " * indent
    fresh = True
    i = 0
    while i < len(words):
        w = words[i]
        need = len(w) + (0 if fresh else 1)
        if len(line) + need <= width:
            line += ("" if fresh else " ") + w
            fresh = False
            i += 1
            continue
        room = width - len(line) - (0 if fresh else 1)
        cut = split_word(w, room, level, rng)
        if cut:
            line += ("" if fresh else " ") + cut[0]
            words[i] = cut[1]
        elif fresh:  # a word longer than the line stands alone
            line += w
            i += 1
        lines.append(line)
        line, fresh = "", True
    if not fresh:
        lines.append(line)
    if justify:
        for k in range(len(lines) - 1):
            lines[k] = justify_line(lines[k], width, rng)
    return lines


def justify_line(line, width, rng):
    lead = len(line) - len(line.lstrip(" "))
    words = line.strip(" ").split(" ")
    gaps = len(words) - 1
    missing = width - len(line)
    if gaps <= 0 or missing <= 0:
        return line
    extra = [missing // gaps] * gaps
    for k in rng.sample(range(gaps), missing % gaps):
        extra[k] += 1
    out = " " * lead + words[0]
    for k in range(gaps):
        out += " " * (1 + extra[k]) + words[k + 1]
    return out


# The books of the accuracy floor test (scripts/test), one of each style but "both".
FLOOR = ["book03", "book13", "book31", "book38"]


def make(bookdir, only=None):
    pool = fortune_paragraphs()
    os.makedirs(bookdir, exist_ok=True)
    n = 0
    for si, style in enumerate(STYLES):
        for vi, (width, ends, level) in enumerate(VARIANTS):
            rng = random.Random(1000 * si + vi)
            n += 1
            paragraphs = book_paragraphs(pool, rng, 300)
            indent = rng.choice([2, 3, 4, 5]) if style in ("indented", "both") else 0
            justify = style == "neither" or (style != "ragged" and rng.random() < 0.5)
            out = []
            for k, p in enumerate(paragraphs):
                if style in ("empty lines", "both") and k > 0:
                    out.append("")
                out.extend(wrap(p, width, indent, level, justify, rng))
            eol = "\r\n" if ends == "CRLF" else "\n"
            name = "book%02d" % n
            if only and name not in only:
                continue
            with open(os.path.join(bookdir, name + ".utf8"), "w", encoding="utf-8") as f:
                f.write(eol.join(out) + eol)
            with open(os.path.join(bookdir, name + ".json"), "w", encoding="utf-8") as f:
                json.dump({"style": style, "width": width, "ends": ends, "hyphens": level,
                           "paragraphs": paragraphs}, f, ensure_ascii=False)


def normal(text):
    return text.replace(" ", "").replace("-", "").replace("\r", "").replace("\n", "")


def score_output(target_bytes, truth):
    """Share of the true paragraphs that stand whole on one output line."""
    text = target_bytes.decode("cp866")
    outs = [normal(line) for line in text.split("\r\n")]
    outs = [o for o in outs if o]
    bounds, pos = {0}, 0
    for o in outs:
        pos += len(o)
        bounds.add(pos)
    lengths = [len(normal(p)) for p in truth]
    if sum(lengths) != pos:
        raise RuntimeError("the output does not hold the text")
    whole, pos = 0, 0
    ordered = sorted(bounds)
    import bisect
    for n in lengths:
        start, end = pos, pos + n
        if start in bounds and end in bounds:
            k = bisect.bisect_right(ordered, start)
            if k < len(ordered) and ordered[k] == end:
                whole += 1
        pos = end
    return whole / len(truth)


def run_command(command, book, bindir):
    """Runs a shell command on a fresh copy of the book; returns the target's bytes."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(book, os.path.join(work, "BOOK.TXT"))
        env = dict(os.environ, PATH=bindir + ":" + os.environ["PATH"], LC_ALL="C.UTF-8")
        subprocess.run(["setsid", "-w", "sh", "-c", command + " >/dev/null"], cwd=work, env=env,
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        targets = [f for f in os.listdir(work) if f.endswith("~")]
        if len(targets) != 1:
            raise RuntimeError("no single target after: " + command)
        with open(os.path.join(work, targets[0]), "rb") as f:
            return f.read()


def recipe_limit(book):
    """The README's recipe as a new user follows it: the histogram of trimmed
    lengths, and a limit a little below the cluster of the most common lengths."""
    counts = {}
    with open(book, "rb") as f:
        for line in f.read().replace(b"\r", b"").split(b"\n"):
            n = len(line.lstrip(b" "))
            if n:
                counts[n] = counts.get(n, 0) + 1
    mode = max(counts, key=lambda n: (counts[n], n))
    low = mode
    while counts.get(low - 1, 0) * 4 >= counts[mode]:
        low -= 1
    return max(low - 4, 0)


def score_book(args):
    name, bookdir, bindir = args
    book = os.path.join(bookdir, name + ".TXT")
    with open(os.path.join(bookdir, name + ".json"), encoding="utf-8") as f:
        meta = json.load(f)
    truth = meta["paragraphs"]
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(book, os.path.join(work, "BOOK.TXT"))
        advice = json.loads(subprocess.run([os.path.join(bindir, "whichjoin"), "--json", "BOOK.TXT"],
                                           cwd=work, env=env, check=True, capture_output=True,
                                           text=True).stdout)
    advised = score_output(run_command(advice["command"], book, bindir), truth)
    crlf = meta["ends"] == "CRLF"
    choices = {"gapjoin": "gapjoin BOOK.TXT"}
    choices["indjoin-screen"] = ("indjoin-screen BOOK.TXT" if crlf else
                                 "LC_ALL=C sed 's/\\r*$/\\r/' BOOK.TXT > B.TXT && indjoin-screen B.TXT")
    for limit in range(0, meta["width"] + 3):
        choices["lenjoin %d" % limit] = "echo %d | lenjoin BOOK.TXT" % limit
    scores = {k: score_output(run_command(c, book, bindir), truth) for k, c in choices.items()}
    best = max(scores, key=lambda k: scores[k])
    recipe = recipe_limit(book)
    shown = advice["tool"] + ("" if advice["limit"] is None else " %d" % advice["limit"])
    return {"book": name, "style": meta["style"], "width": meta["width"], "ends": meta["ends"],
            "hyphens": meta["hyphens"], "advised": shown, "advised_score": advised,
            "best": best, "best_score": scores[best], "recipe": recipe,
            "recipe_score": scores["lenjoin %d" % recipe], "confidence": advice["confidence"],
            "expected": advice["share"], "scores": scores}


def score(bookdir, bindir):
    names = sorted(f[:-4] for f in os.listdir(bookdir) if f.endswith(".TXT"))
    jobs = int(os.environ.get("JOBS", "6"))
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        rows = list(pool.map(score_book, [(n, bookdir, bindir) for n in names]))
    with open(os.path.join(bookdir, "rows.json"), "w") as f:
        json.dump(rows, f)
    head = "%-7s %-11s %3s %-4s %-5s | %-20s %6s | %-20s %6s | %-6s %6s | %5s"
    print(head % ("book", "style", "w", "ends", "hyph", "advised", "score", "best", "score",
                  "recipe", "score", "gap"))
    for r in rows:
        gap = (r["best_score"] - r["advised_score"]) * 100
        print("%-7s %-11s %3d %-4s %-5s | %-20s %5.1f%% | %-20s %5.1f%% | %-6s %5.1f%% | %5.1f" % (
            r["book"], r["style"], r["width"], r["ends"], r["hyphens"], r["advised"],
            r["advised_score"] * 100, r["best"], r["best_score"] * 100, "len %d" % r["recipe"],
            r["recipe_score"] * 100, gap))

    def mean(key, subset):
        return sum(r[key] for r in subset) / len(subset) * 100

    for label, subset in (("all books", rows),
                          ("neither/ragged", [r for r in rows if r["style"] in ("neither", "ragged")])):
        worst = max((r["best_score"] - r["advised_score"]) * 100 for r in subset)
        print("%-15s mean advised %5.1f%%, mean best %5.1f%%, mean recipe %5.1f%%, worst gap %.1f points"
              % (label, mean("advised_score", subset), mean("best_score", subset),
                 mean("recipe_score", subset), worst))
    worst = max((r["best_score"] - r["advised_score"]) * 100 for r in rows)
    return 0 if worst <= 2.0 else 1


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], FLOOR if "--floor" in sys.argv else None)
    else:
        sys.exit(score(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])))
