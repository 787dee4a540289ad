/*
 * Turns the findings about one text file into the plain-text report. text_report appends to a
 * single string in reading order: size, line ends and encoding first, then the histogram, the
 * advised command with its runner-up, and last the expected paragraphs and doubtful hyphens. The
 * numbers come ready in the FileReport, and only the runner-up's command is built on the way.
 * Prose goes through field, which wraps it to the width, while describe and reason_text supply the
 * wording for a rule and for a doubt.
 */
#include "whichjoin/report.hpp"

#include <algorithm>
#include <cmath>

namespace whichjoin {
namespace {

// 1234567 as "1 234 567".
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in wherever the digits still to come make whole groups of three: in 1234567
        // before the 2 (six left) and before the 5 (three left). The test i > 0 keeps 123456 from
        // starting with a blank.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// Takes a fraction, not a percentage. lround rounds halves away from zero, so 0.125 gives 13%, and
// 0.996 already shows as 100%.
std::string percent(double share) {
    return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

// Only exactly 1 takes the singular; 0 gets the plural form, as in "0 bytes".
std::string plural(std::uint64_t n, const char* one, const char* many) {
    return grouped(n) + " " + (n == 1 ? one : many);
}

// One field of the report: its label, then the text wrapped to the width
// under a hanging indent. Commands go on a line of their own, unbroken.
std::string field(const char* label, const std::string& text, int width) {
    constexpr std::size_t kIndent = 14;
    std::string head = std::string("  ") + label;
    // resize pads a short label but would also cut a long one: after the two leading blanks there
    // is room for 12 characters.
    head.resize(kIndent, ' ');
    // A negative width is raised to 0 before the cast, since as an unsigned number it would become
    // huge and turn wrapping off. At least 20 columns are left for the text, so the narrowest
    // report is 34 wide.
    const std::size_t room =
        std::max<std::size_t>(static_cast<std::size_t>(std::max(width, 0)), kIndent + 20);
    std::string out = head, line;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        // The 1 is the blank before the word. An empty line takes a word of any length, so a word
        // wider than the room stands alone and overflows instead of being split.
        if (!line.empty() && kIndent + line.size() + 1 + word.size() > room) {
            // The first output line already has its indent from the padded label; only later ones
            // need the 14 blanks.
            out += (first ? "" : std::string(kIndent, ' ')) + line + "\n";
            first = false;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    // The last line is never written by the loop, so it is added here. Empty text gives the label
    // alone with a line end.
    return out + (first ? "" : std::string(kIndent, ' ')) + line + "\n";
}

} // namespace

std::string describe(const Choice& c) {
    switch (c.rule) {
    case Rule::Gap:
        return "the Gap rule: an empty line ends a paragraph";
    case Rule::Indent:
        return "the Indent rule: an indented line starts a paragraph";
    case Rule::Length:
        // With the limit 0 no line can be shorter than the limit, so the wording leaves out the
        // part about short lines.
        if (c.limit == 0) return "the Length rule with the limit 0: only . ! ? end a paragraph";
        return "the Length rule with the limit " + std::to_string(c.limit) + ": a line under " +
               std::to_string(c.limit) + " bytes, or one ending in . ! ?, ends a paragraph";
    }
    // Reached only if the rule holds none of the three values above.
    return "";
}

// Every doubt other than HyphenatedElsewhere gets the particle wording, so a new JoinDoubt value
// needs a case of its own here.
const char* reason_text(JoinDoubt d) {
    return d == JoinDoubt::HyphenatedElsewhere
               ? "the hyphenated form stands elsewhere in the text, the joined one never"
               : "a particle that is written with a hyphen";
}

std::string text_report(const FileReport& r, const TextStyle& style) {
    // The survey is dereferenced without a test, so the report must carry one.
    const Survey& s = *r.survey;
    const Estimate& e = r.estimate;
    // Converts words quoted from the text out of the file's encoding into the charset of the
    // output. The name and the commands are not passed through it.
    auto local = [&](const std::string& word) {
        return recode(word, iconv_name(r.encoding), style.charset);
    };
    const int w = style.picture.width;
    std::string o = r.name + "\n";
    o +=
        field("size", plural(r.size, "byte", "bytes") + ", " + plural(s.lines, "line", "lines"), w);
    std::string ends = line_end_name(r.line_ends);
    if (r.line_ends == LineEndKind::Mixed)
        ends += " (" + grouped(r.crlf) + " CR LF, " + grouped(r.lone_lf) + " LF, " +
                grouped(r.lone_cr) + " CR)";
    // A position of 0 or more wins over ctrl_z_inside, which is looked at only when the position
    // is negative. Byte 0 is a valid position, so the test must not become > 0.
    if (r.ctrl_z >= 0)
        ends += "; a Ctrl-Z at byte " + grouped(static_cast<std::uint64_t>(r.ctrl_z)) +
                " ends the text for every tool";
    else if (r.ctrl_z_inside)
        ends += "; a Ctrl-Z inside a line ends the text for the screen tools only";
    else
        ends += "; no Ctrl-Z";
    o += field("line ends", ends, w);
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
    o += "  Trimmed line lengths in bytes, as the Length rule measures them:\n";
    // Gap and Indent have no limit to show, so -1 goes in its place; 0 would not do, as it is a
    // limit the Length rule can have.
    o += draw_histogram(s, length ? e.best.limit : -1, style.picture);
    if (e.wrap_width > 0)
        o += "  The text seems wrapped at " + std::to_string(e.wrap_width) + " bytes.\n";
    o += "\n";

    // Added without field, because wrapping would put line breaks inside the command. The blanks
    // are counted by hand to reach column 14, here and for the runner-up, and must follow kIndent
    // if that changes. The empty label below lines the explanation up under the command.
    o += "  advice      " + r.command.command + "\n";
    o += field("", describe(e.best) + "; writes " + r.command.target, w);
    if (!r.command.note.empty()) o += field("", "Note: " + r.command.note + ".", w);
    if (e.has_runner_up) {
        // Built with the same line ends and file name as the file reported on, so that it differs
        // from the advice only by the choice of rule.
        const Command runner = command_for(e.runner_up, r.line_ends, r.name);
        o += "  runner-up   " + runner.command + "\n";
        o += field("", describe(e.runner_up), w);
    }
    if (e.joined)
        o += field("joined",
                   "most of the text stands in lines longer than " + std::to_string(kLimits - 1) +
                       " bytes: it seems joined already, one line per paragraph",
                   w);
    // The runner-up's share is read only when there is a runner-up.
    o += field("confidence",
               std::string(confidence(e)) + " of the rule; about " + percent(e.best.share) +
                   " of the paragraphs should come out whole" +
                   (e.has_runner_up ? ", " + percent(e.runner_up.share) + " with the runner-up"
                                    : std::string()),
               w);
    o += field("expected",
               plural(r.result.paragraphs, "paragraph", "paragraphs") + "; median " +
                   plural(r.result.median, "byte", "bytes") + ", longest " +
                   plural(r.result.longest, "byte", "bytes"),
               w);
    // The colon appears only when there are doubtful joins to list below it.
    o += field("hyphens",
               plural(r.joins.joins, "join", "joins") + ", " + grouped(r.joins.doubtful) +
                   " doubtful" + (r.joins.doubtful ? ":" : ""),
               w);
    for (const DoubtfulJoin& j : r.joins.listed)
        o += "    line " + grouped(j.line) + ": " + local(j.before) + "- " + local(j.after) +
             " -> " + local(j.joined) + " (" + reason_text(j.reason) + ")\n";
    // The list stops at kListedJoins while the count goes on: 1203 doubtful joins with 1000 listed
    // give "and 203 more". The test also keeps the unsigned subtraction from wrapping.
    if (r.joins.doubtful > r.joins.listed.size())
        o += "    and " + grouped(r.joins.doubtful - r.joins.listed.size()) + " more\n";
    return o;
}

} // namespace whichjoin
