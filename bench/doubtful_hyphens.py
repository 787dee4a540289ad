#!/usr/bin/env python3
"""How well whichjoin tells real hyphens from split words at line ends.

Makes one book of all of fortunes-ru (its UTF-8 files), each saying a
paragraph, wrapped at 60 bytes with empty lines between paragraphs. A word
that does not fit the line is split where Russian allows (after a vowel, two
letters or more on each side, never before ь, ъ or й), with a hyphen, and a
word with a hyphen of its own (кто-то, во-первых) is broken after that
hyphen where it fits. Both kinds of line end look alike to the tools, which
remove the hyphen; whichjoin should list the real hyphens as doubtful joins,
and not the split words. The book is CP866; the tool is gapjoin.

    doubtful_hyphens.py WHICHJOIN [WHICHJOIN ...]

Each whichjoin is run with the dictionary and without (WHICHJOIN_DICTIONARY=
set to nothing); prints flags, precision and recall."""

import glob
import json
import os
import re
import subprocess
import sys
import tempfile

WIDTH = 60
VOWELS = set("аеёиоуыэюяАЕЁИОУЫЭЮЯ")
NO_START = set("ьъйЬЪЙ")
LETTER = re.compile(r"[А-Яа-яЁё]")
# CP866 lacks these; what a hand-typed text would have in their place.
REPLACE = {"«": '"', "»": '"', "„": '"', "“": '"', "”": '"', "—": "-", "–": "-",
           "…": "...", "’": "'", "‘": "'", "\u00a0": " ", "№": "N"}


def fortunes():
    for path in sorted(glob.glob("/usr/share/games/fortunes/ru/*.u8")):
        with open(path, encoding="utf-8", errors="replace") as f:
            for block in f.read().split("\n%\n"):
                text = " ".join(block.split())
                text = "".join(REPLACE.get(c, c) for c in text)
                text = text.encode("cp866", errors="ignore").decode("cp866")
                if text:
                    yield text


def split_points(word):
    """Where a word without a hyphen may be split, as lengths of the first part."""
    points = []
    for i in range(2, len(word) - 1):
        head, tail = word[:i], word[i:]
        if not (LETTER.fullmatch(word[i - 1]) and LETTER.fullmatch(word[i])):
            continue
        if len([c for c in head if LETTER.fullmatch(c)]) < 2 or len(tail) < 2:
            continue
        if word[i - 1] in VOWELS and word[i] not in NO_START and any(c in VOWELS for c in tail):
            points.append(i)
    return points


def wrap(paragraph, lines, truth):
    """Appends the wrapped lines; truth[line number] is True for a real hyphen."""
    line = ""
    for word in paragraph.split(" "):
        candidate = word if not line else line + " " + word
        if len(candidate.encode("cp866")) <= WIDTH:
            line = candidate
            continue
        room = WIDTH - (len(line) + 1 if line else 0)
        broken = False
        # A word's own hyphen, between letters, at the line end.
        for m in reversed(list(re.finditer(r"(?<=[А-Яа-яЁё])-(?=[А-Яа-яЁё])", word))):
            if m.end() <= room:
                lines.append((line + " " if line else "") + word[: m.end()])
                truth[len(lines)] = True
                line = word[m.end():]
                broken = True
                break
        if not broken and "-" not in word:
            fits = [i for i in split_points(word) if i + 1 <= room]
            if fits:
                i = fits[-1]
                lines.append((line + " " if line else "") + word[:i] + "-")
                truth[len(lines)] = False
                line = word[i:]
                broken = True
        if not broken:
            if line:
                lines.append(line)
            line = word
    if line:
        lines.append(line)


def make_book(path):
    lines, truth = [], {}
    for text in fortunes():
        wrap(text, lines, truth)
        lines.append("")
    with open(path, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("cp866"))
    return truth


def score(whichjoin, book, truth, dictionary):
    env = dict(os.environ)
    if not dictionary:
        env["WHICHJOIN_DICTIONARY"] = ""
    out = subprocess.run([whichjoin, "--json", book], env=env, capture_output=True, check=True)
    v = json.loads(out.stdout)
    flagged = {j["line"] for j in v["doubtful_joins"]}
    real = {n for n, r in truth.items() if r}
    right = len(flagged & real)
    precision = right / len(flagged) if flagged else 1.0
    recall = right / len(real) if real else 1.0
    return v["joins"], len(flagged), right, precision, recall, v.get("dictionary")


def main():
    with tempfile.TemporaryDirectory() as d:
        book = os.path.join(d, "FORTUNES.TXT")
        truth = make_book(book)
        real = sum(1 for r in truth.values() if r)
        print(f"book: {len(truth)} line-end hyphens, {real} of them real hyphens")
        print(f"{'whichjoin':40} {'dictionary':10} {'joins':>6} {'flags':>6} {'right':>6}"
              f" {'precision':>9} {'recall':>7}")
        for whichjoin in sys.argv[1:]:
            for dictionary in (True, False):
                joins, flags, right, p, r, used = score(whichjoin, book, truth, dictionary)
                name = whichjoin if len(whichjoin) <= 40 else "..." + whichjoin[-37:]
                print(f"{name:40} {'yes' if used else 'no':10} {joins:6} {flags:6} {right:6}"
                      f" {100 * p:8.1f}% {100 * r:6.1f}%")


if __name__ == "__main__":
    main()
