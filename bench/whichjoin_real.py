#!/usr/bin/env python3
"""Real Russian documents with known paragraphs, and how whichjoin's advice does on them.

make BOOKDIR [--floor]   renders chapters of every family of documents
                         (FAMILIES: the GIMP help, the manual pages, the
                         Ubuntu packaging guide, the LibreOffice help, the
                         Debian developers' reference, the GNOME help) with
                         real text browsers, pandoc or man at several widths,
                         some with CR LF line ends, and writes beside each
                         book its true paragraphs (TRUTH). --floor makes
                         only the few books of the accuracy floor test.
score BOOKDIR BIN        runs whichjoin's advice, the Gap and Indent rules and
                         the Length rule at every limit on every book with the
                         built tools, and prints a table and a summary per
                         family.
check                    checks the truth's code on a table of small cases
                         (TRUTH_CASES, WHOLE_CASES).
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
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import whichjoin_books as synthetic  # noqa: E402

# -- what a paragraph is ------------------------------------------------------

TRUTH = """What a paragraph is. The true paragraphs of a book are read from the
markup it was rendered from, never from the rendering:
- a paragraph is the text of an HTML <p> element (of groff's HTML
  rendering, for a manual page), its blanks run together;
- a forced line break (<br>) ends a paragraph, and what follows it begins
  another;
- a table cell is no paragraph: a <p> inside a <td> or <th> is left
  out (a manual page's tagged paragraph, which groff's HTML lays out as a
  table row of the tag and the body, is one paragraph: the tag joined to its
  body);
- a manual page's examples and unfilled blocks (.EX, .nf) are no
  paragraphs, as HTML's <pre> blocks are none;
- a paragraph of under 40 characters is left out (a heading, a caption or a
  label set as a <p>);
- a paragraph is kept whole when one output line holds all of it and no
  other letter; a list mark in front of it on that line (a bullet, 1.,
  (2), а)) is forgiven.
Paragraphs() reads the first three rules from the HTML, unfilled_lines() the
fourth, counted() is the fifth and LIST_MARK the last. true_paragraphs()
gives the truth that a book's JSON holds; place(), which the scores and the
fit's labels (bench/whichjoin_fit.py) read, keeps to counted() as well."""

PARAGRAPH_LEAST = 40  # characters of a paragraph, blanks run together, at the least


def counted(paragraph):
    """Whether a paragraph (its blanks run together) is long enough to count."""
    return len(paragraph) >= PARAGRAPH_LEAST


# What may stand in front of a paragraph on its line: nothing, a bullet, or
# the number or letter of a list item ("1.", "(2)", "а)").
LIST_MARK = re.compile(r"\W*|\(?(\d{1,3}|[a-zа-я])[.)]\W*")


class Paragraphs(html.parser.HTMLParser):
    """The text of every <p> element, in order, ended at forced line breaks
    (<br>): the renderers write what follows on a line of its own, and a
    join across it would undo the document's own layout. A <p> inside a
    table cell is no paragraph: a cell's text is laid out beside the other
    cells' text, and a cell begins a paragraph no more than a heading does.
    With rows set (groff's HTML, which lays out a tagged paragraph as a
    table row of the tag's cell and the body's cell, written on one line by
    man), cells count, and the first paragraph of a row is the tag of the
    next one in the row."""

    def __init__(self, rows=False):
        super().__init__(convert_charrefs=True)
        self.rows = rows
        self.depth = 0
        self.current = []
        self.found = []
        self.tag = None      # the text of a row's first paragraph, while held
        self.in_row = False
        self.cells = []      # per open table: whether a cell of it is open

    def handle_starttag(self, tag, attrs):
        if tag in ("td", "th") and not self.rows:
            if self.depth:
                self.close()
            if not self.cells:
                self.cells.append(False)
            self.cells[-1] = True
        elif tag == "table" and not self.rows:
            self.cells.append(False)
        elif tag == "tr" and not self.rows and self.cells:
            self.cells[-1] = False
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
        if tag in ("td", "th") and not self.rows:
            if self.depth:
                self.close()
            if self.cells:
                self.cells[-1] = False
        elif tag == "table" and not self.rows and self.cells:
            if self.depth:
                self.close()
            self.cells.pop()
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
        if not text or any(self.cells):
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


def true_paragraphs(source, rows=False, unfilled=frozenset()):
    """The true paragraphs of the HTML `source`, as a book's JSON holds them
    (in what CP866 has): TRUTH. `unfilled` is the normal() text of the lines
    of a manual page's unfilled blocks."""
    parser = Paragraphs(rows)
    parser.feed(source)
    parser.close()
    truth = (synthetic.cp866_safe(p) for p in parser.found if normal(p) not in unfilled)
    return [p for p in truth if counted(p)]


# -- the families -------------------------------------------------------------

GIMP = "/usr/share/gimp/2.0/help/ru"
MANUAL = "/usr/share/man/ru"
UBUNTU_GUIDE = "/usr/share/doc/ubuntu-packaging-guide-html-ru"
LIBREOFFICE = "/usr/share/libreoffice/help/ru/text"
DEVREF = "/usr/share/developers-reference/ru"
GNOME_HELP = "/usr/share/help/ru/gnome-help"
MALLARD = "/usr/share/yelp-xsl/xslt/mallard"
# The Russian INSTEAD documentation (instead-doc-ru) is no family: it comes
# as PDF alone (XeTeX, untagged: no structure tree), whose text (pdftotext,
# of poppler-utils) is laid out in justified, hyphenated page lines with
# running heads and page numbers, and nothing but that layout tells where
# a paragraph ends: its truth would be a guess of the kind that the rules
# make. kicad-doc-ru's pages are left mostly in English.

# Renderer, width, line ends: each chapter is rendered in a few of these.
VARIANTS = [
    ("w3m", 60, "LF"), ("elinks", 76, "CRLF"), ("pandoc", 68, "LF"), ("links", 72, "CRLF"),
    ("w3m", 80, "CRLF"), ("pandoc", 54, "CRLF"), ("elinks", 64, "LF"), ("links", 80, "LF"),
    ("lynx", 70, "LF"), ("html2text", 74, "CRLF"), ("lynx", 62, "CRLF"), ("html2text", 66, "LF"),
]
CHAPTER_PARAGRAPHS = 60  # paragraphs of a chapter, at the least
MAN_PAGES = 20       # Russian manual pages of section 7, each at two widths
MAN_WIDTHS = [(66, "LF"), (78, "CRLF"), (72, "LF"), (60, "CRLF")]
# The books of the accuracy floor test (scripts/test): family, chapter, variant.
FLOOR = [("gimp", "gimp-tool-cage", 6), ("gimp", "gimp-filter-lens-flare", 5),
         ("man", "man7/hier.7.gz", 0), ("man", "man7/sched.7.gz", 1)]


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


def russian_units(units):
    """Of {unit: HTML} (pages, sections), those in Russian, in order, with
    the count of their true paragraphs: {unit: count}. A unit is Russian
    when two thirds or more of its true paragraphs have more Cyrillic
    letters than Latin ones (the translations of these documents leave parts in
    English, and their text is full of names of programs, files and
    options). A unit with no true paragraph is left out, as the GIMP help's
    pages with no <p> are."""
    out = {}
    for unit, text in units.items():
        truth = true_paragraphs(text)
        cyrillic = sum(1 for p in truth if len(re.findall(r"[а-яА-ЯёЁ]", p)) >
                       len(re.findall(r"[a-zA-Z]", p)))
        if truth and 3 * cyrillic >= 2 * len(truth):
            out[unit] = len(truth)
    return out


def page(title, bodies):
    """One HTML document of the given pieces of HTML, in order."""
    return ('<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8">'
            "<title>%s</title></head><body>%s</body></html>" % (title, "\n".join(bodies)))


def body(text):
    found = re.search(r"<body[^>]*>(.*)</body>", text, re.S | re.I)
    return found.group(1) if found else text


def runs(units, paragraphs):
    """The units (pages, sections) in order cut into runs of
    CHAPTER_PARAGRAPHS or more paragraphs, paragraphs(unit) each; the last
    units, too few, are left out. Each run is a tuple of units."""
    out, run, count = [], [], 0
    for unit in units:
        run.append(unit)
        count += paragraphs(unit)
        if count >= CHAPTER_PARAGRAPHS:
            out.append(tuple(run))
            run, count = [], 0
    return out


def spread(chapters, count):
    """`count` of the chapters, spread evenly over them."""
    return chapters[::max(1, len(chapters) // count)][:count] if count else chapters


@functools.lru_cache(maxsize=None)
def gimp_chapters():
    """Chapters of the Russian GIMP help: the Russian pages in name order
    (where related pages stand side by side: filters-blur-*, gimp-tool-*),
    cut into runs of CHAPTER_PARAGRAPHS or more <p> elements, and 24 of these
    runs spread over the help. A single page of the help holds a median of
    10 paragraphs: too few for a book, and too few to tell an honest
    expected share from a lucky one. A page with no <p> at all is left out:
    the truth says nothing of its text, so whatever a rule did to it would
    go unjudged (the help's index, 1,570 entries and the bulk of the chapter
    it fell into, was such a page: gluing its entries into a few lines cost
    nothing, and that ranked a limit that did so best). The runs count <p>
    elements, not true paragraphs, as they did before the truth left short
    ones and table cells out: so the chapters stay what they were. Each
    chapter is a tuple of pages."""
    pages = {}
    for name in sorted(os.listdir(GIMP)):
        if name.endswith(".html"):
            text = text_of(os.path.join(GIMP, name))
            paragraphs = len(re.findall(r"<p[ >]", text))
            if russian(text) and paragraphs:
                pages[name] = paragraphs
    return spread(runs(pages, pages.get), 24)


def gimp_html(pages):
    """One HTML document of the bodies of a chapter's pages, in order."""
    return page(pages[0], [body(text_of(os.path.join(GIMP, name))) for name in pages])


def ubuntu_guide_chapters():
    """The Russian Ubuntu packaging guide (Sphinx): its pages in name order
    (not the contents, the search and the index pages), each whole with the
    theme's header, sidebar and footer, in runs of CHAPTER_PARAGRAPHS true
    paragraphs or more: all of them (the guide is short)."""
    names = [n for n in sorted(os.listdir(UBUNTU_GUIDE)) if n.endswith(".html")
             and n not in ("index.html", "search.html", "genindex.html")]
    bodies = {n: body(text_of(os.path.join(UBUNTU_GUIDE, n))) for n in names}
    counts = russian_units(bodies)
    return [(pages[0][:-5], page(pages[0], [bodies[n] for n in pages]))
            for pages in runs(counts, counts.get)]


def libreoffice_chapters():
    """The Russian LibreOffice help: the text of its pages (the part shown
    as the page, not the menus, search box and debugging notes around it,
    which the help's scripts and style sheet manage) in path order, where a
    module's pages stand together (scalc/01/...), the Russian ones, in runs
    of CHAPTER_PARAGRAPHS true paragraphs or more, 22 of them spread over
    the help. A page holds a few paragraphs and many tables."""
    shown = {}
    for folder, _, files in sorted(os.walk(LIBREOFFICE)):
        for name in sorted(files):
            if name.endswith(".html"):
                path = os.path.join(folder, name)
                text = text_of(path)
                area = re.search(r'<div id="DisplayArea"[^>]*>(.*?)<div id="SearchFrame"',
                                 text, re.S)
                if area:
                    shown[os.path.relpath(path, LIBREOFFICE)[:-5]] = area.group(1)
    counts = russian_units(dict(sorted(shown.items())))
    chosen = spread(runs(counts, counts.get), 22)
    return [(pages[0].replace("/", "-"), page(pages[0], [shown[n] for n in pages]))
            for pages in chosen]


def devref_chapters():
    """The Russian Debian developers' reference (Sphinx): the main text of
    its chapter pages in name order (not the whole book on one page, the
    contents or the search), without the theme's navigation, cut into its
    sections (a section up to the next heading of any level), in runs of
    sections of CHAPTER_PARAGRAPHS true paragraphs or more, all of them. A
    chapter page holds up to 400 paragraphs."""
    sections = {}
    for name in sorted(os.listdir(DEVREF)):
        if not name.endswith(".html") or name in ("index.html", "search.html", "genindex.html",
                                                  "developers-reference.html"):
            continue
        main = re.search(r'<div class="body" role="main">(.*?)<div class="sphinxsidebar"',
                         text_of(os.path.join(DEVREF, name)), re.S)
        if main:
            pieces = re.split(r"<section\b[^>]*>", main.group(1).replace("</section>", ""))
            sections.update(("%s-%d" % (name[:-5], k), p) for k, p in enumerate(pieces))
    counts = russian_units(sections)
    return [(c[0], page(c[0], [sections[n] for n in c])) for c in runs(counts, counts.get)]


def mallard_html(args):
    """A GNOME help page (Mallard) as yelp's style sheets write it for the web."""
    cache, name = args
    with tempfile.TemporaryDirectory() as work:
        subprocess.run(["xsltproc", "--xinclude", "--stringparam", "mal.cache.file", cache,
                        "-o", work + "/", os.path.join(MALLARD, "html", "mal2html.xsl"),
                        os.path.join(GNOME_HELP, name)], check=True, capture_output=True)
        return body(text_of(os.path.join(work, name[:-5] + ".html")))


def gnome_help_chapters():
    """The Russian GNOME help (Mallard, made HTML by yelp's style sheets as
    yelp-build does): its Russian pages in name order (a topic's pages
    stand together: a11y-*, net-*), each with its trail of links, its links
    to related pages and its credits and license, in runs of
    CHAPTER_PARAGRAPHS true paragraphs or more, 22 of them spread over the
    help."""
    names = [n for n in sorted(os.listdir(GNOME_HELP)) if n.endswith(".page")]
    with tempfile.TemporaryDirectory() as work:
        # The cache of every page's title and links, which the page's links read.
        listed = os.path.join(work, "pages.xml")
        with open(listed, "w", encoding="utf-8") as f:
            f.write('<cache:cache xmlns:cache="http://projectmallard.org/cache/1.0/" '
                    'xmlns="http://projectmallard.org/1.0/">%s</cache:cache>' % "".join(
                        '<page cache:href="file://%s"/>' % os.path.join(GNOME_HELP, n)
                        for n in names))
        cache = os.path.join(work, "cache.xml")
        with open(cache, "wb") as f:
            f.write(subprocess.run(["xsltproc", "--xinclude",
                                    os.path.join(MALLARD, "cache", "mal-cache.xsl"), listed],
                                   check=True, capture_output=True).stdout)
        with concurrent.futures.ThreadPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
            pages = dict(zip(names, pool.map(mallard_html, [(cache, n) for n in names])))
    counts = russian_units(pages)
    chosen = spread(runs(counts, counts.get), 22)
    return [(c[0][:-5], page(c[0][:-5], [pages[n] for n in c])) for c in chosen]


class Family:
    """A family of documents: where its chapters come from (a list of
    (name, HTML), or of (name, None) where the HTML is made when a book
    needs it: the GIMP help's chapters, the manual pages), how each is
    rendered (the variants, `per` chapter: chapter k gets the variants
    per * k to per * k + per - 1, cycled), and whether its HTML lays out
    tagged paragraphs as table rows (groff's)."""

    def __init__(self, chapters, per, variants=VARIANTS, rows=False):
        self.chapters, self.per, self.variants, self.rows = chapters, per, variants, rows


def gimp_family():
    return [(c[0][:-5], None) for c in gimp_chapters()]


FAMILIES = {
    "gimp": Family(gimp_family, 3),
    "man": Family(lambda: [(n, None) for n in manual_pages()], 2,
                  [("man", w, e) for w, e in MAN_WIDTHS], rows=True),
    "ubuntu-guide": Family(ubuntu_guide_chapters, 12),
    "libreoffice": Family(libreoffice_chapters, 3),
    "devref": Family(devref_chapters, 6),
    "gnome-help": Family(gnome_help_chapters, 3),
}


@functools.lru_cache(maxsize=None)
def chapters(family):
    """The chapters of a family: {name: HTML}, in order (the HTML of the
    help's chapters and of the manual pages is made when a book needs it)."""
    return dict(FAMILIES[family].chapters())


def chapter_html(family, name):
    if family == "gimp":
        return gimp_html(next(c for c in gimp_chapters() if c[0][:-5] == name))
    return chapters(family)[name]


def jobs(families=tuple(FAMILIES)):
    """(family, chapter, variant index) of every book."""
    out = []
    for family in families:
        per = FAMILIES[family].per
        for k, name in enumerate(chapters(family)):
            out += [(family, name, (per * k + j) % len(FAMILIES[family].variants))
                    for j in range(per)]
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
    bookdir, (family, chapter, variant) = args
    renderer, width, ends = FAMILIES[family].variants[variant]
    if family == "man":
        page = manual_source(chapter)
        source, rendered = manual_html(page), manual_text(chapter, width)
        truth = true_paragraphs(source, rows=True, unfilled=unfilled_lines(page))
        chapter = os.path.basename(chapter)[:-3]
    else:
        source = chapter_html(family, chapter)
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "chapter.html")
            with open(path, "w", encoding="utf-8") as f:
                f.write(source)
            rendered = render(renderer, width, path)
        truth = true_paragraphs(source)
    text = book_text(rendered)
    lines = [line.rstrip(" ") for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    eol = "\r\n" if ends == "CRLF" else "\n"
    name = "%s-%s-%s%d" % (family, chapter, renderer, width)
    with open(os.path.join(bookdir, name + ".TXT"), "wb") as f:
        f.write((eol.join(lines) + eol).encode("cp866"))
    with open(os.path.join(bookdir, name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"corpus": family, "renderer": renderer, "width": width, "ends": ends,
                   "paragraphs": truth}, f, ensure_ascii=False)


def make(bookdir, floor):
    os.makedirs(bookdir, exist_ok=True)
    # The chapters are found here, before the workers start: forked, they
    # have them.
    todo = FLOOR if floor else jobs()
    with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6")),
                                                mp_context=multiprocessing.get_context("fork")) as pool:
        list(pool.map(make_book, [(bookdir, j) for j in todo]))


def normal(text):
    """The text without blanks, hyphens and underscores, as paragraphs are
    matched in a rendering: a renderer breaks lines at blanks and hyphens,
    and html2text writes the blanks of a link's text as underscores."""
    return re.sub(r"[\s\-_]", "", text)


def place(book_text, truth):
    """Where each true paragraph stands in the book's text without blanks,
    hyphens and line ends: (start, end) of those found, in order. Only
    paragraphs that count (counted()) are placed, whatever the truth holds.
    A paragraph that the renderer did not write as one run of text is left
    out."""
    flat = normal(book_text)
    spans, pos = [], 0
    for p in truth:
        n = normal(p)
        if not counted(p) or not n:
            continue
        at = flat.find(n, pos)
        if at < 0:
            continue
        spans.append((at, at + len(n)))
        pos = at + len(n)
    return flat, spans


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


# What score() asks of the advice in every family (its exit status): the mean
# share within FAMILY_GAP points of the best rule's, at most FAMILY_BELOW of
# the books of 10 or more paragraphs more than 5 points below the best, the
# expected share within 10 points of the measured one on FAMILY_HONEST of the
# books or more; and over all books the mean within ALL_GAP points.
FAMILY_GAP, FAMILY_BELOW, FAMILY_HONEST, ALL_GAP = 1.5, 0.05, 0.85, 1.0


def summary(label, rows):
    """Prints a summary line of the rows and says whether they meet the targets."""
    big = [r for r in rows if r["paragraphs"] >= 10]
    below = sum(1 for r in big if (r["best_score"] - r["advised_score"]) * 100 > 5)
    honest = sum(1 for r in rows if abs(r["expected"] - r["advised_score"]) * 100 <= 10)
    sure = [r for r in rows if r["confidence"] == "sure"]
    sure_near = sum(1 for r in sure if (r["best_score"] - r["advised_score"]) * 100 <= 5)
    mean = lambda key: sum(r[key] for r in rows) / len(rows) * 100  # noqa: E731
    gap = mean("best_score") - mean("advised_score")
    print("%-12s %4d books: mean advised %5.1f%%, best %5.1f%% (gap %4.1f); 10+ paragraphs and "
          "more than 5 below the best: %d of %d; expected share within 10 points: %d of %d "
          "(%.0f%%); sure within 5 of the best: %d of %d"
          % (label, len(rows), mean("advised_score"), mean("best_score"), gap, below, len(big),
             honest, len(rows), 100.0 * honest / len(rows), sure_near, len(sure)))
    if label == "all":
        return gap <= ALL_GAP
    return gap <= FAMILY_GAP and below <= FAMILY_BELOW * len(big) and \
        honest >= FAMILY_HONEST * len(rows)


def score(bookdir, bindir, quiet=False):
    names = sorted(f[:-4] for f in os.listdir(bookdir) if f.endswith(".TXT"))
    with concurrent.futures.ProcessPoolExecutor(int(os.environ.get("JOBS", "6"))) as pool:
        rows = list(pool.map(score_book, [(n, bookdir, bindir) for n in names]))
    if not quiet:
        head = "%-54s %4s %-4s %4s | %-18s %6s %6s %-6s | %-18s %6s | %5s"
        print(head % ("book", "w", "ends", "par", "advised", "score", "expect", "conf", "best",
                      "score", "gap"))
        for r in rows:
            print("%-54s %4d %-4s %4d | %-18s %5.1f%% %5.1f%% %-6s | %-18s %5.1f%% | %5.1f" % (
                r["book"][:54], r["width"], r["ends"], r["paragraphs"], r["advised"],
                r["advised_score"] * 100, r["expected"] * 100, r["confidence"], r["best"],
                r["best_score"] * 100, (r["best_score"] - r["advised_score"]) * 100))
    found = {r["corpus"] for r in rows}
    met = [summary(family, [r for r in rows if r["corpus"] == family])
           for family in [f for f in FAMILIES if f in found] + sorted(found - set(FAMILIES))]
    met.append(summary("all", rows))
    with open(os.path.join(bookdir, "rows.json"), "w") as f:
        json.dump(rows, f)
    return 0 if all(met) else 1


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


# -- the truth, checked ----------------------------------------------------------

# Cases of TRUTH: HTML, whether its tables are groff's rows, the truth.
LONG = ("Первый абзац, в котором больше сорока знаков.", "Второй абзац, и в нём тоже сорок знаков с лишним.",
        "Третий абзац: он стоит после таблицы и тоже длинный.")
TRUTH_CASES = [
    ("<p>%s</p><p>Заголовок</p><p>%s</p>" % LONG[:2], False, list(LONG[:2])),
    ("<p>%s<br>%s</p>" % LONG[:2], False, list(LONG[:2])),
    ("<p>%s</p><table><tr><th><p>%s</p></th><td><p>%s</p></td></tr></table><p>%s</p>" % (
        LONG[0], LONG[1], LONG[1], LONG[2]), False, [LONG[0], LONG[2]]),
    # A table in a cell; cells and a table left open.
    ("<table><tr><td><table><tr><td><p>%s</p></td></tr></table><p>%s</p></td></tr></table>"
     "<p>%s</p>" % LONG, False, [LONG[2]]),
    ("<table><tr><td><p>%s<td><p>%s</table><p>%s</p>" % LONG, False, [LONG[2]]),
    ("<p>%s<table><tr><td>%s</td></tr></table></p>" % LONG[:2], False, [LONG[0]]),
    # groff's tagged paragraph: a row of the tag's cell and the body's cell.
    ("<table><tr><td><p>-a</p></td><td><p>%s</p></td></tr></table>" % LONG[0], True,
     ["-a " + LONG[0]]),
    ("<p>%s</p><p>%s</p>" % ("а" * 40, "б" * 39), False, ["а" * 40]),
    ("<p>  %s\n   и   ещё  </p>" % LONG[0], False, [LONG[0] + " и ещё"]),
]
# Cases of the whole share: a rendering's output, the truth, the share kept whole.
WHOLE_CASES = [
    ("1. %s\n%s\n" % LONG[:2], LONG[:2], 1.0),
    ("• %s\n(2) %s\n" % LONG[:2], LONG[:2], 1.0),
    ("%s %s\n" % LONG[:2], LONG[:2], 0.0),
    ("%s Заголовок\n%s\n" % LONG[:2], LONG[:2], 0.5),
    # A short paragraph of the truth is no paragraph: not placed, not scored.
    ("Заголовок\n%s\n" % LONG[0], ["Заголовок", LONG[0]], 1.0),
    # html2text writes the blanks of a link's text as underscores.
    ("%s\n" % LONG[0].replace(" ", "_"), LONG[:1], 1.0),
    ("%s\nно-\nвый\n" % LONG[0], [LONG[0] + " новый"], 0.0),
]


def check():
    """Checks that the code does what TRUTH says, on TRUTH_CASES and
    WHOLE_CASES: the list of the cases that it gets wrong."""
    wrong = []
    for source, rows, truth in TRUTH_CASES:
        got = true_paragraphs(source, rows)
        if got != truth:
            wrong.append("true_paragraphs(%r): %r, not %r" % (source, got, truth))
    for output, truth, share in WHOLE_CASES:
        got = whole_share(output, *place(output, truth))
        if got != share:
            wrong.append("whole share of %r in %r: %r, not %r" % (truth, output, got, share))
    return wrong


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], "--floor" in sys.argv)
    elif sys.argv[1] == "check":
        sys.exit("\n".join(check()) or None)
    elif sys.argv[1] == "joined":
        sys.exit(joined(os.path.abspath(sys.argv[2]), [os.path.abspath(d) for d in sys.argv[3:]]))
    else:
        sys.exit(score(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])))
