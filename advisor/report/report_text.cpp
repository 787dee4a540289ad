/*
 * Builds the plain-text report on one examined file as a single string, which the caller writes
 * out. The text follows the order of the work: facts from the survey, the picture of line lengths,
 * the advice with its command, then what the advised rule gave when it was run over the file.
 * Small helpers turn numbers and enum values into phrases, and the layout functions wrap each
 * piece to the terminal's width. The report stops early when the text is already joined or when no
 * second pass was made.
 */
#include "advisor/report/report.hpp"

#include <algorithm>
#include <cmath>

#include "advisor/report/text_layout.hpp"
#include "console/locale_charset.hpp"

namespace whichjoin {
namespace {

// 1234567 as "1 234 567".
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in wherever the digits still to come make whole groups of three: in 1234567
        // that is before index 1 (six left) and index 4 (three left). Without the test of i,
        // 123456 would start with a blank.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string percent(double share) {
    // Rounds to the nearest whole, halves away from zero: a share of 0.876 gives 88%.
    return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
    // Only 1 takes the singular; 0 takes the plural, as in "0 lines".
    return grouped(n) + " " + (n == 1 ? one : many);
}

// One field of the report: its label, then the text wrapped to the width
// under a hanging indent.
constexpr std::size_t kIndent = 14;

std::string field(const char* label, const std::string& text, const Layout& layout) {
    // The label is padded to kIndent columns, so "confidence", the longest used here, ends at
    // column 12 and leaves two blanks. An empty label gives 14 blanks, which sets the text under
    // that of the field before it.
    return wrap_text(std::string("  ") + label, text, kIndent, layout);
}

} // namespace

// The phrase has no capital or full stop of its own, since callers put it in the middle of a
// sentence or add the stop themselves.
std::string describe(const Choice& c) {
    switch (c.rule) {
    case Rule::Gap:
        return "the Gap rule: an empty line ends a paragraph";
    case Rule::Indent:
        return "the Indent rule: an indented line starts a paragraph";
    case Rule::Length:
        // No line is shorter than 0 bytes, so with this limit the length test can't end a
        // paragraph and the wording leaves it out.
        if (c.limit == 0) return "the Length rule with the limit 0: only . ! ? end a paragraph";
        return "the Length rule with the limit " + std::to_string(c.limit) + ": a line under " +
               std::to_string(c.limit) + " bytes, or one ending in . ! ?, ends a paragraph";
    }
    // Reached only by a value outside the cases above.
    return "";
}

// The strings are literals, so the pointer stays valid and nobody frees it. They are shown in
// brackets after a doubtful join.
const char* reason_text(JoinDoubt d) {
    switch (d) {
    case JoinDoubt::HyphenatedElsewhere:
        return "the hyphenated form stands elsewhere in the text, the joined one never";
    case JoinDoubt::Particle:
        return "a particle that is written with a hyphen";
    case JoinDoubt::UnknownJoined:
        return "the dictionary knows both halves, not the joined word";
    case JoinDoubt::CapitalAfter:
        return "a capital letter after the hyphen";
    case JoinDoubt::AfterSign:
        return "a dash after punctuation or a digit";
    }
    return "";
}

// r.survey must be set: it is followed without a test. The caller gets here only after an
// examination that did not fail.
std::string text_report(const FileReport& r, const TextStyle& style) {
    const Survey& s = *r.survey;
    const Estimate& e = r.estimate;
    Recoder local(r.encoding, style.charset);
    // The width is raised to 1 before the cast, because a negative int would become a huge size_t
    // and nothing would wrap. The layout functions then raise it again where the indent leaves too
    // little room.
    const Layout w{static_cast<std::size_t>(std::max(style.picture.width, 1)),
                   join::charset_is_utf8(style.charset)};
    // Quoted once and used twice: as the heading, and before the line number of each doubtful
    // join.
    const std::string shown_name = shell_quote(r.name, Shown::Locale);
    std::string o = wrap_hanging("", shown_name, 0, w);
    o +=
        field("size", plural(r.size, "byte", "bytes") + ", " + plural(s.lines, "line", "lines"), w);
    std::string ends = line_end_name(r.line_ends);
    // Only mixed line ends need the three counts; otherwise the name says it all.
    if (r.line_ends == LineEndKind::Mixed)
        ends += " (" + grouped(r.crlf) + " CR LF, " + grouped(r.lone_lf) + " LF, " +
                grouped(r.lone_cr) + " CR)";
    // Offset 0 is a real place for a Ctrl-Z, so a negative value stands for none, and the sign is
    // tested before the cast to unsigned.
    if (r.ctrl_z >= 0)
        ends += "; a Ctrl-Z at byte " + grouped(static_cast<std::uint64_t>(r.ctrl_z)) +
                " ends the text for every tool";
    else if (r.ctrl_z_inside)
        ends += "; a Ctrl-Z inside a line ends the text for the screen tools only";
    else
        ends += "; no Ctrl-Z";
    o += field("line ends", ends, w);
    if (r.encoding == Encoding::Ascii)
        o += field("encoding", "ASCII: no byte is above 127, so every tool reads it alike.", w);
    else
        o += field("encoding",
                   std::string(encoding_name(r.encoding)) +
                       " (a guess). The rules test only ASCII bytes, so the tools serve "
                       "CP866, UTF-8, Windows-1251 and KOI8-R alike; a limit counts "
                       "bytes, not letters.",
                   w);
    o += field("longest",
               plural(s.longest, "byte", "bytes") + " (line " + grouped(s.longest_line) + ")", w);
    o += field("lines",
               grouped(s.empty) + " empty, " + grouped(s.blank_only) + " of blanks only, " +
                   grouped(s.indented) + " indented, " + grouped(s.sentence_end) +
                   " ending in . ! or ?, " + grouped(s.hyphen_end) + " ending in a hyphen",
               w);
    o += "\n";

    const bool length = e.best.rule == Rule::Length;
    o += wrap_text("  ", "Trimmed line lengths in bytes, as the Length rule measures them:", 2, w);
    // -1 means no limit to show, since 0 is a limit the Length rule can have.
    o += draw_histogram(s, length ? e.best.limit : -1, style.picture);
    if (e.wrap_width > 0)
        o += wrap_text(
            "  ", "The text seems wrapped at " + std::to_string(e.wrap_width) + " bytes.", 2, w);
    o += "\n";

    const bool named = r.regular;
    const Command best = advice_for(e, r.line_ends, r.name, Shown::Locale, named);
    // A non-empty no_command is the reason why there is nothing to run; it takes the place of the
    // command, and no runner-up is offered either.
    if (!best.no_command.empty()) {
        o += field("advice", best.no_command + ".", w);
        // Joined already: what a rule would make of it is beside the point.
        if (e.joined) return o;
        o += field("", "The rule that fits: " + describe(e.best) + ".", w);
    } else {
        // Not field(), which would break the line with a bare newline: wrap_command breaks it so
        // that the shell joins the parts again when it is pasted.
        o += wrap_command("  advice", best.command, kIndent, w);
        o += field("", describe(e.best) + "; writes " + shell_quote(best.target, Shown::Locale), w);
        if (!best.note.empty()) o += field("", "Note: " + best.note + ".", w);
    }
    const bool runner = e.has_runner_up && best.no_command.empty();
    if (runner) {
        const Command other = command_for(e.runner_up, r.line_ends, r.name, Shown::Locale, named);
        o += wrap_command("  runner-up", other.command, kIndent, w);
        o += field("", describe(e.runner_up), w);
    }
    std::string runner_up;
    if (runner) {
        // With shares of 0.91 and 0.88 the confidence field reads "about 91% of the paragraphs
        // should come out whole, 88% with the runner-up". Without a runner-up the string stays
        // empty and the sentence ends sooner.
        runner_up = ", " + percent(e.runner_up.share) + " with the runner-up";
        // A runner-up expected to do a little better lost a near tie.
        if (e.runner_up.whole > e.best.whole && e.best.rule != Rule::Length)
            runner_up += std::string(" (a near tie, where the ") +
                         (e.best.rule == Rule::Gap ? "Gap" : "Indent") + " rule goes first)";
    }
    o += field("confidence",
               std::string(confidence(e)) + " of the rule; about " + percent(e.best.share) +
                   " of the paragraphs should come out whole" + runner_up,
               w);
    // This return must stay ahead of the fields below, which show the results of running the rule.
    if (!r.second_pass) {
        o += field("expected",
                   "(not a regular file: it was read once, so the rule was not run over it)", w);
        return o;
    }
    o += field("expected",
               plural(r.result.paragraphs, "paragraph", "paragraphs") + "; median " +
                   plural(r.result.median, "byte", "bytes") + ", longest " +
                   plural(r.result.longest, "byte", "bytes"),
               w);
    // Whether the dictionary was used, and why not when it was wanted.
    const std::string dictionary = r.joins.dictionary.substr(r.joins.dictionary.rfind('/') + 1);
    // The dictionary's name is cut to its last path part; without a slash rfind gives npos, and
    // npos + 1 wraps to 0, so the whole name stays. A failure is told first, even if the
    // dictionary had been used up to then. With neither use nor failure nothing is said of it.
    std::string checked;
    if (!r.joins.dictionary_failure.empty())
        checked = (r.joins.dictionary_used
                       ? " (checked against the dictionary " + dictionary + " until it failed: "
                       : " (not checked against the dictionary " + dictionary + ": ") +
                  r.joins.dictionary_failure + ")";
    else if (r.joins.dictionary_used)
        checked = " (checked against the dictionary " + dictionary +
                  (r.joins.dictionary_spent ? ", up to its limit of look-ups" : "") + ")";
    if (r.joins.words_partial)
        checked += " (the text has more distinct words than are kept, so a join may be called "
                   "doubtful whose word does stand in the text)";
    // Independent of the remarks before it, so several can follow one another in the same field.
    if (r.joins.unchecked)
        checked += " (the last " + grouped(r.joins.unchecked) +
                   " were not checked: the text has more joins than are kept)";
    // The colon announces the list below, so it is left out when no join is doubtful.
    o += field("hyphens",
               plural(r.joins.joins, "join", "joins") + ", " + grouped(r.joins.doubtful) +
                   " doubtful" + checked + (r.joins.doubtful ? ":" : ""),
               w);
    // FILE:LINE: as compilers write it, for editors and grep.
    for (const DoubtfulJoin& j : r.joins.listed)
        o += wrap_hanging(shown_name + ":" + std::to_string(j.line) + ":",
                          local(j.before) + "- " + local(j.after) + " -> " + local(j.joined) +
                              " (" + reason_text(j.reason) + ")",
                          4, w);
    if (r.joins.doubtful > r.joins.listed.size())
        o += wrap_hanging("and", grouped(r.joins.doubtful - r.joins.listed.size()) + " more", 4, w);
    return o;
}

} // namespace whichjoin
