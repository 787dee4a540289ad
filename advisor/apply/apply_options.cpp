/*
 * Turns the command line of an apply run into an ApplyOptions and says whether to run, show the
 * help or report a usage error. The arguments are read once, from left to right: paths are
 * collected, flags set their field at once, and an option with a value is split before the value
 * is checked. Rules that involve several options wait until the last argument is read, so the
 * order of the options does not matter to them. The first error ends the parsing.
 */
#include "advisor/apply/apply_options.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "advisor/report/shell_quote.hpp"

namespace whichjoin {
namespace {

// Words, ranges and defaults are spelled out here by hand, so a change in set_value or in the
// initial values of ApplyOptions needs one here too.
constexpr const char* kApplyUsage =
    "Usage: whichjoin --apply [OPTION]... PATH...\n"
    "\n"
    "Converts every text under the files and folders PATH to one line per\n"
    "paragraph, each by its own advice: the rule, the limit and the tool that\n"
    "whichjoin advises for it, writing the bytes that tool writes. Each result\n"
    "goes beside its source under the tools' name (BOOK.TXT gives BOOK.TX~).\n"
    "Sources are never written; an existing result is never replaced.\n"
    "\n"
    "  --output DIR        write the results under DIR instead, the folders of\n"
    "                      each file's path made there (for a read-only tree)\n"
    "  --utf8              write the text as UTF-8, from the encoding it is in\n"
    "  --lf                end the lines with LF (the tools write CR LF)\n"
    "  --crlf              end the lines with CR LF (the default)\n"
    "  --confidence WORD   the least sureness of the advice that a file is\n"
    "                      converted with: sure, fairly-sure (the default) or\n"
    "                      unsure (every text)\n"
    "  --tool NAME         one rule for every file: that of NAME (lenjoin,\n"
    "                      gapjoin, lenjoin-screen, indjoin-screen, gapjoin-screen)\n"
    "  --limit N           with the Length rule: the limit (0 to 255)\n"
    "  --force             replace results that exist, and redo the done ones\n"
    "  --jobs N            files converted at once (default: one per processor)\n"
    "  --files0-from FILE  also convert the files named in FILE, each name\n"
    "                      ended by a NUL byte (- for standard input)\n"
    "  --json              one JSON object per file on standard output\n"
    "  --help              this text\n"
    "\n"
    "A re-run skips every file whose result is at least as new as the file.\n"
    "Exit status: 0 when every text was converted or needed nothing, 1 when any\n"
    "failed or was left out, 2 for a wrong command line.\n"
    "\n"
    "See man whichjoin, section APPLY, for the whole story.\n";

// The size limit keeps the value within a long of 32 bits: nine digits reach 999999999 at most.
// strtol would take a sign or a leading space, so the first character is tested as well, and "-0"
// is refused even where 0 is in range. `value` may be written even when the result is false.
bool number_in(const std::string& s, long low, long high, long& value) {
    if (s.empty() || s.size() > 9) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(s.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value >= low && value <= high && s[0] != '-' &&
           s[0] != '+' && s[0] != ' ';
}

// An argument as the message shows it: quoted when it holds bytes the
// terminal would not show.
std::string shown(const std::string& a) {
    return printable(a, Shown::Locale) ? a : shell_quote(a, Shown::Locale);
}

// Only the rule is kept, not the name: lenjoin and lenjoin-screen give the same options, and
// take_advice has command_for choose the tool for each file from the rule and the line ends.
std::optional<Rule> rule_of_tool(const std::string& name) {
    if (name == "lenjoin" || name == "lenjoin-screen") return Rule::Length;
    if (name == "gapjoin" || name == "gapjoin-screen") return Rule::Gap;
    if (name == "indjoin-screen") return Rule::Indent;
    return std::nullopt;
}

} // namespace

// These are the words of the advice, with a space in "fairly sure" where the option has a hyphen.
// Any other word counts as the lowest level, so without a forced rule such a file is converted
// only under --confidence unsure.
Sureness sureness_of(const char* confidence) {
    if (std::strcmp(confidence, "sure") == 0) return Sureness::Sure;
    if (std::strcmp(confidence, "fairly sure") == 0) return Sureness::FairlySure;
    return Sureness::Unsure;
}

namespace {

// An option without a value; false when `name` is none.
bool set_flag(const std::string& name, ApplyOptions& o) {
    if (name == "--apply") return true;
    bool* const flags[] = {&o.json, &o.force, &o.form.utf8, &o.form.lf};
    const char* const names[] = {"--json", "--force", "--utf8", "--lf"};
    for (std::size_t k = 0; k < std::size(names); ++k) {
        if (name == names[k]) {
            *flags[k] = true;
            return true;
        }
    }
    // The reverse of --lf: of the two, the one given last counts.
    if (name != "--crlf") return false;
    o.form.lf = false;
    return true;
}

bool set_confidence(const std::string& v, ApplyOptions& o) {
    const std::pair<const char*, Sureness> words[] = {{"sure", Sureness::Sure},
                                                      {"fairly-sure", Sureness::FairlySure},
                                                      {"unsure", Sureness::Unsure}};
    for (const auto& [word, sureness] : words) {
        if (v == word) {
            o.least = sureness;
            return true;
        }
    }
    return false;
}

// An option with the value `v` (absent when `given` is false): the usage
// error, or empty. `known` says whether `name` is such an option.
std::string set_value(const std::string& name, const std::string& v, bool given, ApplyOptions& o,
                      bool& known) {
    known = true;
    long n = 0;
    if (name == "--output") {
        o.output = v;
        return given && !v.empty() ? "" : "--output needs a folder";
    }
    if (name == "--files0-from") {
        o.files0_from = v;
        return given && !v.empty() ? "" : "--files0-from needs a file (- for standard input)";
    }
    if (name == "--confidence")
        return given && set_confidence(v, o) ? ""
                                             : "--confidence takes sure, fairly-sure or unsure";
    // The assignment is the test: an unknown name gives an empty optional, which is false.
    if (name == "--tool")
        return given && (o.rule = rule_of_tool(v))
                   ? ""
                   : "--tool takes lenjoin, gapjoin, lenjoin-screen, indjoin-screen or "
                     "gapjoin-screen";
    // The field's -1 means that no limit was given, so 0 can be a real limit.
    if (name == "--limit") {
        if (!given || !number_in(v, 0, 255, n)) return "--limit takes a number from 0 to 255";
        o.limit = static_cast<int>(n);
        return "";
    }
    if (name == "--jobs") {
        if (!given || !number_in(v, 1, 4096, n)) return "--jobs takes a number from 1 to 4096";
        o.jobs = static_cast<unsigned>(n);
        return "";
    }
    // The caller must look at `known` before the text, since the empty string here does not mean
    // success.
    known = false;
    return "";
}

// What the options say together: the usage error, or empty.
std::string check_together(ApplyOptions& o) {
    // A limit alone chooses the rule: --limit 72 is the Length rule at 72. Below, --tool gapjoin
    // --limit 72 is refused, and so is --tool lenjoin without a limit.
    if (o.limit >= 0 && !o.rule) o.rule = Rule::Length;
    if (o.rule == Rule::Length && o.limit < 0) return "the Length rule needs --limit N";
    if (o.rule && *o.rule != Rule::Length && o.limit >= 0)
        return "--limit goes with the Length rule only (lenjoin, lenjoin-screen)";
    if (o.paths.empty() && o.files0_from.empty()) return "no file or folder named";
    return "";
}

} // namespace

ParseResult parse_apply_options(const std::vector<std::string>& args, ApplyOptions& o,
                                std::string& message) {
    const auto usage = [&message](const std::string& m) {
        message = "whichjoin: " + m + " (see whichjoin --apply --help)\n";
        return ParseResult::Usage;
    };
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty argument and a lone "-" are paths, and so is everything after "--", even a name
        // such as --json.
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--help") {
            // The arguments after --help are not read, so a mistake among them goes unreported.
            message = kApplyUsage;
            return ParseResult::Done;
        } else if (!set_flag(a, o)) {
            // A value as the next argument, or after "=".
            const auto eq = a.find('=');
            // --limit=72 has its "=" at 7, which gives the name --limit and the value 72. Only the
            // first "=" splits, so --output=a=b means the folder a=b. A flag with a value, such as
            // --json=1, gets here too and ends as an unknown option.
            const bool inline_value = a.rfind("--", 0) == 0 && eq != std::string::npos;
            const std::string name = inline_value ? a.substr(0, eq) : a;
            const bool given = inline_value || i + 1 < args.size();
            const std::string value = inline_value ? a.substr(eq + 1) : given ? args[i + 1] : "";
            bool known = false;
            const std::string error = set_value(name, value, given, o, known);
            if (!known) return usage("unknown option " + shown(a));
            if (!error.empty()) return usage(error);
            // The next argument was the value and is stepped over whatever it looks like, so
            // --output --json names a folder --json.
            if (!inline_value) ++i;
        }
    }
    const std::string error = check_together(o);
    return error.empty() ? ParseResult::Run : usage(error);
}

} // namespace whichjoin
