/*
 * Turns a chosen rule, the kind of line ends and a file name into the tool, its shell command, the
 * file it writes and a note. The line end counts are first sorted into a kind, which decides
 * between a line-console and a screen tool. File names pass through shell_quote on their way into
 * the command, which is only built as text, not run.
 */
#include "whichjoin/command.hpp"

#include <cctype>

#include "console/locale_charset.hpp"
#include "io/target_name.hpp"

namespace whichjoin {
namespace {

// A name for the converted copy beside the file: BOOK.TXT gives BOOK-CRLF.TXT.
std::string converted_name(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    // A dot in a directory name or at the start of the file name begins no extension: a.d/book
    // gives a.d/book-CRLF.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return file + "-CRLF";
    return file.substr(0, dot) + "-CRLF" + file.substr(dot);
}

std::string target_of(const std::string& file) {
    return join::target_name(file);
}

} // namespace

const char* line_end_name(LineEndKind k) {
    switch (k) {
    case LineEndKind::None:
        return "none";
    case LineEndKind::CrLf:
        return "CR LF";
    case LineEndKind::Lf:
        return "LF";
    case LineEndKind::Cr:
        return "CR";
    case LineEndKind::Mixed:
        return "mixed";
    }
    return "?";
}

// The lone counts must leave out the bytes of CR LF pairs, or a plain CR LF text would come out as
// Mixed.
LineEndKind line_end_kind(std::uint64_t crlf, std::uint64_t lone_lf, std::uint64_t lone_cr) {
    const int kinds = (crlf > 0) + (lone_lf > 0) + (lone_cr > 0);
    if (kinds == 0) return LineEndKind::None;
    if (kinds > 1) return LineEndKind::Mixed;
    if (crlf > 0) return LineEndKind::CrLf;
    return lone_lf > 0 ? LineEndKind::Lf : LineEndKind::Cr;
}

std::string shell_quote(const std::string& s) {
    bool plain = !s.empty();
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || u >= 0x80 || c == '.' || c == '_' || c == '-' || c == '/' ||
              c == '+' || c == ',' || c == ':' || c == '@' || c == '%'))
            plain = false;
    }
    // A leading "-" goes on to the quoting even when plain: -a.txt becomes ./'-a.txt'.
    if (plain && s[0] != '-') return s;
    std::string q = "'";
    for (const char c : s) {
        // No escape works inside single quotes, so the quote is closed, an escaped one added and a
        // new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += "'";
    // A name that starts with "-" would be read as an option.
    if (!s.empty() && s[0] == '-') q = "./" + q;
    return q;
}

Command command_for(const Choice& choice, LineEndKind ends, const std::string& file) {
    Command c;
    const std::string f = shell_quote(file);
    // The line-console tools end lines at LF; the screen tools at CR, with a lone LF as data.
    const bool console_reads = ends != LineEndKind::Cr;
    const bool screen_reads =
        ends == LineEndKind::CrLf || ends == LineEndKind::Cr || ends == LineEndKind::None;
    c.target = target_of(file);
    switch (choice.rule) {
    case Rule::Gap:
        if (console_reads) {
            c.tool = "gapjoin";
            c.command = "gapjoin " + f;
        } else {
            c.tool = "gapjoin-screen";
            c.command = "gapjoin-screen " + f;
            c.reads = join::LineEnds::Screen;
        }
        break;
    case Rule::Length: {
        // The tool gets its limit on standard input; limit 60 gives "echo 60 | lenjoin FILE".
        const std::string answer = "echo " + std::to_string(choice.limit) + " | ";
        if (console_reads) {
            c.tool = "lenjoin";
            c.command = answer + "lenjoin " + f;
        } else {
            c.tool = "lenjoin-screen";
            // setsid starts the tool in a new session, which has no controlling terminal.
            c.command = answer + "setsid lenjoin-screen " + f;
            c.reads = join::LineEnds::Screen;
        }
        break;
    }
    case Rule::Indent:
        c.tool = "indjoin-screen";
        if (screen_reads) {
            c.command = "indjoin-screen " + f;
            c.reads = join::LineEnds::Screen;
        } else {
            // indjoin-screen reads a lone LF as a byte of the line: give it CR LF first.
            const std::string copy = converted_name(file);
            // Any CRs before the LF are replaced by one, so lines that already end in CR LF do not
            // gain a second. LC_ALL=C makes sed work on bytes whatever the text's encoding, and &&
            // runs the tool only if sed succeeds.
            c.command = "LC_ALL=C sed 's/\\r*$/\\r/' " + f + " > " + shell_quote(copy) +
                        " && indjoin-screen " + shell_quote(copy);
            // The tool reads the copy, so the result is named after the copy.
            c.target = target_of(copy);
            c.note = "indjoin-screen ends lines at CR only, so the command first writes a copy "
                     "with CR LF line ends";
        }
        break;
    }
    if (ends == LineEndKind::Mixed && c.note.empty())
        c.note = "the line ends are mixed: the line-console tools drop a lone CR, and the screen "
                 "tools keep a lone LF inside the line";
    return c;
}

} // namespace whichjoin
