#include "advisor/report/command.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tool_catalogue.hpp"
#include "io/target_name.hpp"
#include "text/utf8.hpp"

namespace whichjoin {
namespace {

// The bytes of `s` cut to at most `n`, never inside a UTF-8 character.
std::string cut_to(const std::string& s, std::size_t n) {
    if (s.size() <= n) return s;
    return s.substr(0, join::utf8_cut_before(s, n));
}

std::string target_of(const std::string& file) {
    return join::target_name(file);
}

// /dev/stdin, /dev/fd/3, /proc/self/fd/0 and the like: a name that stands
// for whatever a descriptor of this process holds, not for a file.
bool names_a_descriptor(const std::string& file) {
    for (const char* prefix : {"/dev/stdin", "/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
        if (file.rfind(prefix, 0) == 0) return true;
    return file.rfind("/proc/", 0) == 0 && file.find("/fd/") != std::string::npos;
}

// The target names the source itself: the same name (one ending in "~"),
// or the same file under another (a link), as the tools find it.
bool own_target(const std::string& file, const std::string& target) {
    if (file == target) return true;
    struct stat a {
    }, b{};
    return ::stat(file.c_str(), &a) == 0 && ::stat(target.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why no command writes a file whose target is itself.
std::string own_target_reason(const std::string& file, const std::string& target, Shown shown) {
    if (file == target)
        return "the name ends in ~, as the tools name what they write, so the file seems a "
               "result of theirs, and its target is that same name: the tools refuse to write "
               "a file onto itself";
    return "its target " + shell_quote(target, shown) +
           " is the file itself under another name (a link): the tools refuse to write a file "
           "onto itself";
}

} // namespace

std::string free_name(const std::string& file, const std::string& tag) {
    const std::size_t slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    const std::string base = file.substr(dir.size());
    long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    const auto room = static_cast<std::size_t>(limit);
    const std::size_t dot = base.rfind('.');
    // A short extension stays; a name without one, or with a long one, is all stem.
    const bool has_ext = dot != std::string::npos && dot > 0 && base.size() - dot <= 16;
    const std::string stem = has_ext ? base.substr(0, dot) : base;
    const std::string ext = has_ext ? base.substr(dot) : "";
    std::string name;
    for (unsigned k = 0; k < 100000; ++k) {
        std::string suffix = tag;
        if (k) suffix += std::to_string(k);
        suffix += ext;
        const std::size_t keep = room > suffix.size() ? room - suffix.size() : 0;
        name = dir;
        name += cut_to(stem, keep);
        name += suffix;
        struct stat st {};
        if ((tag.empty() || name != file) && ::lstat(name.c_str(), &st) != 0 && errno == ENOENT)
            break;
    }
    return name;
}

join::RuleKind rule_kind(Rule rule) {
    switch (rule) {
    case Rule::Gap:
        return join::RuleKind::Gap;
    case Rule::Indent:
        return join::RuleKind::Indent;
    case Rule::Length:
        return join::RuleKind::Length;
    }
    return join::RuleKind::Length;
}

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

LineEndKind line_end_kind(std::uint64_t crlf, std::uint64_t lone_lf, std::uint64_t lone_cr) {
    const int kinds = (crlf > 0) + (lone_lf > 0) + (lone_cr > 0);
    if (kinds == 0) return LineEndKind::None;
    if (kinds > 1) return LineEndKind::Mixed;
    if (crlf > 0) return LineEndKind::CrLf;
    return lone_lf > 0 ? LineEndKind::Lf : LineEndKind::Cr;
}

bool screen_tools_read(LineEndKind ends) {
    return ends == LineEndKind::CrLf || ends == LineEndKind::Cr || ends == LineEndKind::None;
}

Command command_for(const Choice& choice, LineEndKind ends, const std::string& file, Shown shown,
                    bool named) {
    Command c;
    named = named && !names_a_descriptor(file);
    // Standard input or a pipe is gone once read: the tools read it again from a file.
    if (!named) c.saved_as = free_name("TEXT.TXT", "");
    const std::string& name = named ? file : c.saved_as;
    const std::string f = shell_quote(name, shown);
    // The line-console tools end lines at LF; the screen tools at CR, with a lone LF as data.
    const bool console_reads = ends != LineEndKind::Cr;
    const bool screen_reads = screen_tools_read(ends);
    c.target = target_of(name);
    if (named && own_target(name, c.target)) {
        c.no_command = "none for this name: " + own_target_reason(name, c.target, shown);
        if (name == c.target)
            c.no_command += "; to join it, copy it to a name that does not end in ~";
        c.target.clear();
        return c;
    }
    // The line-console tool of the rule when there is one and it reads these
    // line ends; else the screen tool, on a CR LF copy when it would not.
    const join::RuleKind kind = rule_kind(choice.rule);
    const join::ToolInfo* tool =
        console_reads ? join::catalogue::joiner(kind, join::RunKind::LineConsole) : nullptr;
    if (tool == nullptr) tool = join::catalogue::joiner(kind, join::RunKind::Screen);
    c.tool = tool->name;
    // The tool on `source`: the limit is its answer, which a screen tool
    // reads from standard input only without a terminal.
    const auto run_on = [&](const std::string& source) {
        std::string run = tool->name + (" " + source);
        if (!tool->asks_limit()) return run;
        if (tool->text_screen()) run = std::string(join::catalogue::kWithoutTerminal) + " " + run;
        return "echo " + std::to_string(choice.limit) + " | " + run;
    };
    if (!tool->text_screen() || screen_reads) {
        c.command = run_on(f);
    } else {
        // A screen tool reads a lone LF as a byte of the line: give it CR LF first.
        // A new file: noclobber makes the shell refuse to replace one.
        const std::string copy = free_name(name, "-CRLF");
        const std::string q = shell_quote(copy, shown);
        c.command = "(set -C && " + std::string(join::catalogue::kCrLfCopy) + " " + f + " > " + q +
                    ") && " + run_on(q);
        c.target = target_of(copy);
        c.note = c.tool +
                 " ends lines at CR only, so the command first writes a copy with CR LF line ends";
    }
    if (ends == LineEndKind::Mixed && c.note.empty())
        c.note = "the line ends are mixed: the line-console tools drop a lone CR, and the screen "
                 "tools keep a lone LF inside the line";
    if (!named) {
        const std::string was = "the text came from standard input or a pipe, which can be read "
                                "only once, and the tools read a named file: save the text as " +
                                shell_quote(c.saved_as, shown) +
                                " first (the command that made it, with > " +
                                shell_quote(c.saved_as, shown) + ")";
        c.note = c.note.empty() ? was : was + "; " + c.note;
    }
    return c;
}

Command advice_for(const Estimate& e, LineEndKind ends, const std::string& file, Shown shown,
                   bool named) {
    if (!e.joined) return command_for(e.best, ends, file, shown, named);
    std::string why = "nothing to do: the text seems joined already, one line per paragraph (" +
                      std::to_string(std::lround(e.wide_share * 100)) +
                      "% of it stands in lines of " + std::to_string(kModel.joined_line) +
                      " characters or longer, wider than texts are wrapped)";
    named = named && !names_a_descriptor(file);
    if (named && own_target(file, target_of(file)))
        why += "; and " + own_target_reason(file, target_of(file), shown);
    Command none;
    none.no_command = why;
    return none;
}

} // namespace whichjoin
