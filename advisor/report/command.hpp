#pragma once
// The tool that carries out a choice on a text with the given line ends,
// and the exact shell command that runs it.

#include <cstdint>
#include <string>

#include "advisor/model/advice.hpp"
#include "advisor/report/shell_quote.hpp"
#include "core/tool_info.hpp"

namespace whichjoin {

enum class LineEndKind { None, CrLf, Lf, Cr, Mixed };

// The tools' name for a rule that the advice chose.
join::RuleKind rule_kind(Rule rule);

const char* line_end_name(LineEndKind k);
LineEndKind line_end_kind(std::uint64_t crlf, std::uint64_t lone_lf, std::uint64_t lone_cr);
// Whether the screen tools see the lines of a text with these line ends as
// they are written: they end a line at CR only, and a lone LF is a byte.
bool screen_tools_read(LineEndKind ends);

struct Command {
    std::string tool;    // one of the five joiners of the catalogue
    std::string command; // to paste into a shell
    std::string target;  // the file it writes
    std::string note;    // what to know first, or empty
    // The text came from standard input or a pipe: the command names the
    // file to save it as (`saved_as`), since the tools read a named file.
    std::string saved_as;
    // Why no command is advised, or empty: then `tool`, `command` and
    // `target` are empty too.
    std::string no_command;
};

// `named` is false for a text that was read from a pipe or standard input.
// The names in the command are quoted for the screen of the user's locale
// or for UTF-8 (JSON), as `shown` says.
Command command_for(const Choice& choice, LineEndKind ends, const std::string& file,
                    Shown shown = Shown::Utf8, bool named = true);

// The command for the estimate's best choice, or none, with the reason:
// nothing to do for a text that stands one paragraph to a line already,
// and nothing that would write onto the file itself (a name ending in "~",
// which is its own target, or a target that is a link to the file), which
// the tools refuse.
Command advice_for(const Estimate& e, LineEndKind ends, const std::string& file,
                   Shown shown = Shown::Utf8, bool named = true);

// A name for a new file beside `file`, made of its name with `tag` before the
// extension (BOOK.TXT and "-CRLF" give BOOK-CRLF.TXT, then BOOK-CRLF1.TXT
// when that one exists), short enough for the file system and naming no
// file that exists.
std::string free_name(const std::string& file, const std::string& tag);

} // namespace whichjoin
