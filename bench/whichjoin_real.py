#!/usr/bin/env python3
"""Real Russian documents with known paragraphs, and how whichjoin's advice does on them.

make BOOKDIR [--floor | --others]
                         renders chapters of the Russian GIMP help (runs of
                         its pages) with real text browsers at several
                         widths, and Russian manual
                         pages (manpages-ru) with man, some with CR LF line
                         ends, and writes beside each book the true
                         paragraphs: the text of the HTML's <p> elements (for
                         a manual page, of groff's HTML rendering of it),
                         split at forced line breaks (<br>), a manual page's
                         tag joined to the paragraph it tags, its examples
                         and unfilled blocks left out. --floor makes
                         only the few books of the accuracy floor test;
                         --others makes, in place of the benchmark, books of
                         other generators of HTML that no fit sees (OTHERS),
                         each page rendered as an outside check renders it.
score BOOKDIR BIN        runs whichjoin's advice, the Gap and Indent rules and
                         the Length rule at every limit on every book with the
                         built tools, and prints a table and a summary.
joined BIN DIR...        how often whichjoin says a text is joined already: on
                         the books of each DIR (wrapped: it should never), on
                         each chapter of the help rendered unwrapped (pandoc
                         --wrap=none, w3m at 5000 columns), and on each book
                         of a scored DIR joined by its best rule.
"""
import concurrent.futures
import functools
import html
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whichjoin_books as synthetic  # noqa: E402

GIMP = "/usr/share/gimp/2.0/help/ru"
MANUAL = "/usr/share/man/ru"
# Renderer, width, line ends: each chapter is rendered in a few of these.
VARIANTS = [
    ("w3m", 60, "LF"), ("elinks", 76, "CRLF"), ("pandoc", 68, "LF"), ("links", 72, "CRLF"),
    ("w3m", 80, "CRLF"), ("pandoc", 54, "CRLF"), ("elinks", 64, "LF"), ("links", 80, "LF"),
    ("lynx", 70, "LF"), ("html2text", 74, "CRLF"), ("lynx", 62, "CRLF"), ("html2text", 66, "LF"),
]
GIMP_CHAPTERS = 24   # chapters of the GIMP help, each in three variants
CHAPTER_PARAGRAPHS = 60  # paragraphs (<p>) of a chapter, at the least
MAN_PAGES = 20       # Russian manual pages of section 7, each at two widths
MAN_WIDTHS = [(66, "LF"), (78, "CRLF"), (72, "LF"), (60, "CRLF")]
# Other Russian HTML help, of another generator than the GIMP help's (Sphinx),
# for a check that no fit sees: each page of 10 or more <p> elements
# rendered by w3m at two widths, lynx and html2text. The truth is every <p>
# element, as for the help. (kicad-doc-ru's pages are left mostly in English.)
OTHERS = {"ubuntu-guide": "/usr/share/doc/ubuntu-packaging-guide-html-ru"}
OTHER_VARIANTS = [("w3m", 64, "LF"), ("w3m", 80, "CRLF"), ("lynx", 72, "LF"),
                  ("html2text", 70, "CRLF")]
# The books of the accuracy floor test (scripts/test): corpus, chapter, variant.
# A chapter of the help is named by its first page.
FLOOR = [("gimp", "gimp-tool-cage.html", 6), ("gimp", "gimp-filter-lens-flare.html", 5),
         ("man", "man7/hier.7.gz", 0), ("man", "man7/sched.7.gz", 1)]


class Paragraphs(html.parser.HTMLParser):
    """The text of every <p> element, in order. A forced line break (<br>)
    ends a paragraph: the renderers write what follows on a line of its own,
    and a join across it would undo the document's own layout. With rows
    set (groff's HTML, which lays out a tagged paragraph as a table row of
    the tag's cell and the body's cell, written on one line by man), the
    first paragraph of a row is the tag of the next one in the row."""

    def __init__(self, rows=False):
        super().__init__(convert_charrefs=True)
        self.rows = rows
        self.depth = 0
        self.current = []
        self.found = []
        self.tag = None      # the text of a row's first paragraph, while held
        self.in_row = False

    def handle_starttag(self, tag, attrs):
        if tag == "p":
            if self.depth:
                self.close()
            self.depth = 1
        elif tag == "br" and self.depth:
            self.close()
            self.depth = 1
        elif tag == "tr" and self.rows:
            self.end_row()
            self.in_row = True
            self.tag = ""

    def handle_endtag(self, tag):
        if tag == "p" and self.depth:
            self.close()
        elif tag in ("tr", "table") and self.rows:
            self.end_row()

    def handle_data(self, data):
        if self.depth:
            self.current.append(data)

    def close(self):
        text = re.sub(r"\s+", " ", "".join(self.current)).strip()
        self.current = []
        self.depth = 0
        if not text:
            return
        if self.in_row and self.tag == "":
            self.tag = text
        elif self.in_row and self.tag:
            self.found.append(self.tag + " " + text)
            self.tag = None
        else:
            self.found.append(text)

    def end_row(self):
        if self.depth:
            self.close()
        if self.tag:
            self.found.append(self.tag)
        self.tag = None
        self.in_row = False


def render(renderer, width, path):
    if renderer == "w3m":
        cmd = ["w3m", "-dump", "-cols", str(width), "-T", "text/html", "-I", "UTF-8", "-O",
               "UTF-8", path]
    elif renderer == "elinks":
        cmd = ["elinks", "-dump", "-dump-width", str(width), "-no-references", "-no-numbering",
               "-dump-charset", "utf-8", path]
    elif renderer == "links":
        cmd = ["links", "-dump", "-width", str(width), "-codepage", "utf-8", path]
    elif renderer == "lynx":
        cmd = ["lynx", "-dump", "-width", str(width), "-nolist", "-display_charset=utf-8", path]
    elif renderer == "html2text":
        cmd = ["html2text", "-width", str(width), "-utf8", path]
    else:
        # No width: pandoc's own unwrapped text, one line per paragraph.
        wrap = ["--wrap=none"] if width is None else ["--columns", str(width)]
        cmd = ["pandoc", "-f", "html", "-t", "plain"] + wrap + [path]
    env = dict(os.environ, LC_ALL="C.UTF-8", HOME="/tmp")
    return subprocess.run(cmd, check=True, capture_output=True, env=env).stdout.decode(
        "utf-8", errors="replace")


def text_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def russian(text):
    """Most letters are Cyrillic (a few chapters of the help are left in English)."""
    text = html.unescape(text)
    cyrillic = len(re.findall(r"[а-яА-ЯёЁ]", text))
    return cyrillic > 2 * len(re.findall(r"[a-zA-Z]", re.sub(r"<[^>]*>", "", text)))


@functools.lru_cache(maxsize=None)
def gimp_chapters():
    """Chapters of the Russian GIMP help: the Russian pages in name order
    (where related pages stand side by side: filters-blur-*, gimp-tool-*),
    cut into runs of CHAPTER_PARAGRAPHS or more paragraphs, and GIMP_CHAPTERS
    of these runs spread over the help. A single page of the help holds a
    median of 10 paragraphs: too few for a book, and too few to tell an
    honest expected share from a lucky one. A page with no <p> at all is
    left out: the truth says nothing of its text, so whatever a rule did
    to it would go unjudged (the help's index, 1,570 entries and the bulk of
    the chapter it fell into, was such a page: gluing its entries into a few
    lines cost nothing, and that ranked a limit that did so best). Each
    chapter is a tuple of pages."""
    runs, run, count = [], [], 0
    for name in sorted(os.listdir(GIMP)):
        if name.endswith(".html"):
            html = text_of(os.path.join(GIMP, name))
            paragraphs = len(re.findall(r"<p[ >]", html))
            if russian(html) and paragraphs:
                run.append(name)
                count += paragraphs
                if count >= CHAPTER_PARAGRAPHS:
                    runs.append(tuple(run))
                    run, count = [], 0
    return runs[::max(1, len(runs) // GIMP_CHAPTERS)][:GIMP_CHAPTERS]


def gimp_html(pages):
    """One HTML document of the bodies of a chapter's pages, in order."""
    bodies = []
    for name in pages:
        page = text_of(os.path.join(GIMP, name))
        body = re.search(r"<body[^>]*>(.*)</body>", page, re.S | re.I)
        bodies.append(body.group(1) if body else page)
    return ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8">'
            "<title>%s</title></head><body>%s</body></html>" % (pages[0], "\n".join(bodies)))


def jobs():
    """(corpus, chapter file, variant index) of every book."""
    out = []
    for k, name in enumerate(gimp_chapters()):
        for j in range(3):
            out.append(("gimp", name[0], (3 * k + j) % len(VARIANTS)))
    for k, name in enumerate(manual_pages()):
        for j in range(2):
            out.append(("man", name, (2 * k + j) % len(MAN_WIDTHS)))
    return out


def other_jobs():
    """(corpus, page, variant index) of every book of the other help."""
    out = []
    for corpus, folder in OTHERS.items():
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            if not name.endswith(".html") or name in ("index.html", "search.html", "genindex.html"):
                continue
            page = text_of(os.path.join(folder, name))
            if russian(page) and len(re.findall(r"<p[ >]", page)) >= 10:
                out += [(corpus, name, v) for v in range(len(OTHER_VARIANTS))]
    return out


def manual_pages():
    """Russian pages of section 7 of 10 or more paragraphs and no tables (the
    code-page pages are tables), spread in name order, each page once."""
    pages = []
    for name in sorted(os.listdir(os.path.join(MANUAL, "man7"))):
        # A link is another name of a page (url.7 and urn.7 are uri.7).
        if not name.endswith(".gz") or os.path.islink(os.path.join(MANUAL, "man7", name)):
            continue
        source = manual_source("man7/" + name).decode("utf-8", errors="replace")
        paragraphs = len(re.findall(r"^\.(PP|P|LP|TP|IP)\b", source, re.M))
        if russian(source) and paragraphs >= 10 and ".TS" not in source:
            pages.append("man7/" + name)
    return pages[::max(1, len(pages) // MAN_PAGES)][:MAN_PAGES]


# The roff glyph names that the examples of the pages use.
GLYPHS = {"aq": "'", "dq": '"', "em": "\u2014", "en": "\u2013", "rs": "\\", "ti": "~",
          "ha": "^", "lq": "\u201c", "rq": "\u201d", "bu": "\u2022"}


def unfilled_lines(page):
    """The lines of a manual page's examples and other unfilled blocks
    (.EX/.EE, .nf/.fi), without their font and character escapes, as
    normal() has them. groff's HTML writes such a block as a <p> of lines
    split by <br>; like the <pre> of HTML help, it holds no paragraphs."""
    found, inside = set(), False
    for line in page.decode("utf-8", errors="replace").split("\n"):
        request = re.match(r"\.\s*(\w+)", line)
        if request and request.group(1) in ("EX", "nf"):
            inside = True
        elif request and request.group(1) in ("EE", "fi"):
            inside = False
        elif inside and not line.startswith("."):
            text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", line)
            text = re.sub(r"\\(\[(\w\w)\]|\((\w\w))",
                          lambda m: GLYPHS.get(m.group(2) or m.group(3), ""), text)
            text = text.replace("\\-", "-").replace("\\e", "\\")
            text = normal(html.unescape(re.sub(r"\\[&|^]", "", text)))
            if text:
                found.add(text)
    return found


def manual_source(name):
    return subprocess.run(["zcat", os.path.join(MANUAL, name)], check=True,
                          capture_output=True).stdout


def manual_html(source):
    # groff writes the pictures of a page into the working directory.
    with tempfile.TemporaryDirectory() as work:
        return subprocess.run(["groff", "-Thtml", "-mandoc", "-Kutf8"], input=source, check=True,
                              capture_output=True, cwd=work).stdout.decode("utf-8", errors="replace")


def manual_text(name, width):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH=str(width), MAN_KEEP_FORMATTING="")
    return subprocess.run(["man", "-E", "UTF-8", "-l", os.path.join(MANUAL, name)], check=True,
                          capture_output=True, env=env).stdout.decode("utf-8", errors="replace")


def book_text(rendered):
    """A rendering as a book's text: bold and underlined letters of a terminal
    rendering and soft hyphens go, and what CP866 lacks is replaced."""
    return synthetic.cp866_safe(re.sub(r".\x08", "", rendered).replace("\u00ad", ""))


def rule_command(rule, ends):
    """The command that runs a rule ("gapjoin", "indjoin-screen", "lenjoin N")
    on BOOK.TXT; an LF text gets a CR LF copy for indjoin-screen."""
    if rule.startswith("lenjoin"):
        return "echo %s | lenjoin BOOK.TXT" % rule.split()[1]
    if rule == "indjoin-screen" and ends != "CRLF":
        return "LC_ALL=C sed 's/\\r*$/\\r/' BOOK.TXT > B.TXT && indjoin-screen B.TXT"
    return rule + " BOOK.TXT"


def make_book(args):
    bookdir, (corpus, chapter, variant) = args
    if corpus == "gimp":
        renderer, width, ends = VARIANTS[variant]
        pages = next(c for c in gimp_chapters() if c[0] == chapter)
        source = gimp_html(pages)
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "chapter.html")
            with open(path, "w", encoding="utf-8") as f:
                f.write(source)
            rendered = render(renderer, width, path)
        chapter = chapter[:-5]
    elif corpus in OTHERS:
        renderer, width, ends = OTHER_VARIANTS[variant]
        path = os.path.join(OTHERS[corpus], chapter)
        source, rendered = text_of(path), render(renderer, width, path)
        chapter = chapter[:-5]
    else:
        renderer = "man"
        width, ends = MAN_WIDTHS[variant]
        page = manual_source(chapter)
        source, rendered = manual_html(page), manual_text(chapter, width)
        chapter = os.path.basename(chapter)[:-3]
    parser = Paragraphs(rows=corpus == "man")
    parser.feed(source)
    parser.close()
    truth = parser.found
    if corpus == "man":
        unfilled = unfilled_lines(page)
        truth = [p for p in truth if normal(p) not in unfilled]
    truth = [synthetic.cp866_safe(p) for p in truth]
    text = book_text(rendered)
    lines = [line.rstrip(" ") for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    eol = "\r\n" if ends == "CRLF" else "\n"
    name = "%s-%s-%s%d" % (corpus, chapter, renderer, width)
    with open(os.path.join(bookdir, name + ".TXT"), "wb") as f:
        f.write((eol.join(lines) + eol).encode("cp866"))
    with open(os.path.join(bookdir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"corpus": corpus, "renderer": renderer, "width": width, "ends": ends,
                   "paragraphs": truth}, f, ensure_ascii=False)


def make(bookdir, floor, others=False):
    os.makedirs(bookdir, exist_ok=True)
    todo = FLOOR if floor else other_jobs() if others else jobs()
    with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        list(pool.map(make_book, [(bookdir, j) for j in todo]))


def normal(text):
    return re.sub(r"[\s\-]", "", text)


def place(book_text, truth):
    """Where each true paragraph stands in the book's text without blanks,
    hyphens and line ends: (start, end) of those found, in order. A paragraph
    that the renderer did not write as one run of text (a table cell, say) is
    left out."""
    flat = normal(book_text)
    spans, pos = [], 0
    for p in truth:
        n = normal(p)
        if len(n) < 2:
            continue
        at = flat.find(n, pos)
        if at < 0:
            continue
        spans.append((at, at + len(n)))
        pos = at + len(n)
    return flat, spans


# What may stand in front of a paragraph on its line: nothing, a bullet, or
# the number or letter of a list item ("1.", "(2)", "а)").
LIST_MARK = re.compile(r"\W*|\(?(\d{1,3}|[a-zа-я])[.)]\W*")


def whole_share(output, flat, spans):
    """Share of the paragraphs that stand whole on one output line: the line
    holds the whole paragraph and, besides it, no letter (a bullet or a
    number of a list item may stand in front)."""
    outs = [normal(line) for line in output.replace("\r\n", "\n").split("\n")]
    starts, pos = [], 0
    for o in outs:
        if o:
            starts.append(pos)
            pos += len(o)
    if pos != len(flat):
        raise RuntimeError("the output does not hold the text")
    starts.append(pos)
    import bisect
    whole = 0
    for a, b in spans:
        k = bisect.bisect_right(starts, a) - 1
        s, e = starts[k], starts[k + 1]
        if b <= e and LIST_MARK.fullmatch(flat[s:a]) and not re.search(r"\w", flat[b:e]):
            whole += 1
    return whole / len(spans) if spans else 1.0


def score_book(args):
    name, bookdir, bindir = args
    book = os.path.join(bookdir, name + ".TXT")
    with open(os.path.join(bookdir, name + ".json"), encoding="utf-8") as f:
        meta = json.load(f)
    with open(book, "rb") as f:
        flat, spans = place(f.read().decode("cp866"), meta["paragraphs"])
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(book, os.path.join(work, "BOOK.TXT"))
        advice = json.loads(subprocess.run([os.path.join(bindir, "whichjoin"), "--json",
                                            "BOOK.TXT"], cwd=work, env=env, check=True,
                                           capture_output=True, text=True).stdout)

    def run(command):
        out = synthetic.run_command(command, book, bindir).decode("cp866")
        return whole_share(out, flat, spans)

    advised = run(advice["command"])
    rules = ["gapjoin", "indjoin-screen"] + ["lenjoin %d" % l for l in range(meta["width"] + 3)]
    scores = {rule: run(rule_command(rule, meta["ends"])) for rule in rules}
    best = max(scores, key=lambda k: scores[k])
    shown = advice["tool"] + ("" if advice["limit"] is None else " %d" % advice["limit"])
    return {"book": name, "corpus": meta["corpus"], "renderer": meta["renderer"],
            "width": meta["width"], "ends": meta["ends"], "paragraphs": len(spans),
            "advised": shown, "advised_score": advised, "best": best,
            "best_score": scores[best], "expected": advice["share"],
            "confidence": advice["confidence"], "scores": scores}


def summary(label, rows):
    big = [r for r in rows if r["paragraphs"] >= 10]
    below = sum(1 for r in big if (r["best_score"] - r["advised_score"]) * 100 > 5)
    honest = sum(1 for r in rows if abs(r["expected"] - r["advised_score"]) * 100 <= 10)
    mean = lambda key: sum(r[key] for r in rows) / len(rows) * 100  # noqa: E731
    print("%-8s %4d books: mean advised %5.1f%%, best %5.1f%% (gap %4.1f); 10+ paragraphs and "
          "more than 5 below the best: %d of %d; expected share within 10 points: %d of %d (%.0f%%)"
          % (label, len(rows), mean("advised_score"), mean("best_score"),
             mean("best_score") - mean("advised_score"), below, len(big), honest, len(rows),
             100.0 * honest / len(rows)))
    return mean("best_score") - mean("advised_score"), below, honest / len(rows)


def score(bookdir, bindir, quiet=False):
    names = sorted(f[:-4] for f in os.listdir(bookdir) if f.endswith(".TXT"))
    with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        rows = list(pool.map(score_book, [(n, bookdir, bindir) for n in names]))
    if not quiet:
        head = "%-46s %4s %-4s %4s | %-18s %6s %6s %-6s | %-18s %6s | %5s"
        print(head % ("book", "w", "ends", "par", "advised", "score", "expect", "conf", "best",
                      "score", "gap"))
        for r in rows:
            print("%-46s %4d %-4s %4d | %-18s %5.1f%% %5.1f%% %-6s | %-18s %5.1f%% | %5.1f" % (
                r["book"][:46], r["width"], r["ends"], r["paragraphs"], r["advised"],
                r["advised_score"] * 100, r["expected"] * 100, r["confidence"], r["best"],
                r["best_score"] * 100, (r["best_score"] - r["advised_score"]) * 100))
    for corpus in sorted({r["corpus"] for r in rows}):
        summary(corpus, [r for r in rows if r["corpus"] == corpus])
    gap, below, honest = summary("all", rows)
    with open(os.path.join(bookdir, "rows.json"), "w") as f:
        json.dump(rows, f)
    return 0 if gap <= 1.0 and below == 0 and honest >= 0.9 else 1


def says_joined(args):
    bindir, path = args
    out = subprocess.run([os.path.join(bindir, "whichjoin"), "--json", path], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)["joined"]


UNWRAPPED_W3M = 5000  # w3m wraps at some width: one no paragraph of the help reaches


def joined(bindir, dirs):
    """Prints how often whichjoin says "joined already" on wrapped and on joined texts."""
    with tempfile.TemporaryDirectory() as work:
        wrapped, unwrapped, by_rule = [], [], []
        for d in dirs:
            wrapped += sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(".TXT"))
            rows = os.path.join(d, "rows.json")
            for row in json.load(open(rows)) if os.path.exists(rows) else []:
                out = synthetic.run_command(rule_command(row["best"], row["ends"]),
                                            os.path.join(d, row["book"] + ".TXT"), bindir)
                by_rule.append(os.path.join(work, "rule-%s.TXT" % row["book"]))
                with open(by_rule[-1], "wb") as f:
                    f.write(out)
        for pages in gimp_chapters():
            path = os.path.join(work, "chapter.html")
            with open(path, "w", encoding="utf-8") as f:
                f.write(gimp_html(pages))
            for renderer, width in (("pandoc", None), ("w3m", UNWRAPPED_W3M)):
                unwrapped.append(os.path.join(work, "%s-%s.TXT" % (pages[0][:-5], renderer)))
                with open(unwrapped[-1], "wb") as f:
                    f.write(book_text(render(renderer, width, path)).encode("cp866"))
        said = {}
        with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
            for label, paths in (("wrapped books (never)", wrapped),
                                 ("the help rendered unwrapped", unwrapped),
                                 ("books joined by their best rule", by_rule)):
                said[label] = sum(pool.map(says_joined, [(bindir, p) for p in paths]))
                print("%-34s said joined: %4d of %4d" % (label, said[label], len(paths)))
    return 1 if said["wrapped books (never)"] else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], "--floor" in sys.argv, "--others" in sys.argv)
    elif sys.argv[1] == "joined":
        sys.exit(joined(os.path.abspath(sys.argv[2]), [os.path.abspath(d) for d in sys.argv[3:]]))
    else:
        sys.exit(score(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])))
