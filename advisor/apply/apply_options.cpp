#include "advisor/apply/apply_options.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace whichjoin {
namespace {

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

bool number_in(const std::string& s, long low, long high, long& value) {
    if (s.empty() || s.size() > 9) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(s.c_str(), &end, 10);
    return *end == '\0' && errno == 0 && value >= low && value <= high && s[0] != '-' &&
           s[0] != '+' && s[0] != ' ';
}

std::optional<Rule> rule_of_tool(const std::string& name) {
    if (name == "lenjoin" || name == "lenjoin-screen") return Rule::Length;
    if (name == "gapjoin" || name == "gapjoin-screen") return Rule::Gap;
    if (name == "indjoin-screen") return Rule::Indent;
    return std::nullopt;
}

} // namespace

Sureness sureness_of(const char* confidence) {
    if (std::strcmp(confidence, "sure") == 0) return Sureness::Sure;
    if (std::strcmp(confidence, "fairly sure") == 0) return Sureness::FairlySure;
    return Sureness::Unsure;
}

ParseResult parse_apply_options(const std::vector<std::string>& args, ApplyOptions& o,
                                std::string& message) {
    bool options = true;
    const auto usage = [&message](const std::string& m) {
        message = "whichjoin: " + m + " (see whichjoin --apply --help)\n";
        return ParseResult::Usage;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options || a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
            continue;
        }
        // An option that takes a value: as the next argument, or after "=".
        std::string name = a, value;
        bool has_value = false;
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        const auto take = [&](std::string& out) {
            if (has_value) {
                out = value;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (name == "--") {
            options = false;
        } else if (name == "--apply") {
            continue;
        } else if (name == "--help") {
            message = kApplyUsage;
            return ParseResult::Done;
        } else if (name == "--json") {
            o.json = true;
        } else if (name == "--force") {
            o.force = true;
        } else if (name == "--utf8") {
            o.form.utf8 = true;
        } else if (name == "--lf") {
            o.form.lf = true;
        } else if (name == "--crlf") {
            o.form.lf = false;
        } else if (name == "--output") {
            if (!take(o.output) || o.output.empty()) return usage("--output needs a folder");
        } else if (name == "--files0-from") {
            if (!take(o.files0_from) || o.files0_from.empty())
                return usage("--files0-from needs a file (- for standard input)");
        } else if (name == "--confidence") {
            if (!take(v)) return usage("--confidence needs sure, fairly-sure or unsure");
            if (v == "sure")
                o.least = Sureness::Sure;
            else if (v == "fairly-sure")
                o.least = Sureness::FairlySure;
            else if (v == "unsure")
                o.least = Sureness::Unsure;
            else
                return usage("--confidence takes sure, fairly-sure or unsure");
        } else if (name == "--tool") {
            if (!take(v) || !(o.rule = rule_of_tool(v)))
                return usage("--tool takes lenjoin, gapjoin, lenjoin-screen, indjoin-screen or "
                             "gapjoin-screen");
        } else if (name == "--limit") {
            if (!take(v) || !number_in(v, 0, 255, n))
                return usage("--limit takes a number from 0 to 255");
            o.limit = static_cast<int>(n);
        } else if (name == "--jobs") {
            if (!take(v) || !number_in(v, 1, 4096, n))
                return usage("--jobs takes a number from 1 to 4096");
            o.jobs = static_cast<unsigned>(n);
        } else {
            return usage("unknown option " + a);
        }
    }
    if (o.limit >= 0 && !o.rule) o.rule = Rule::Length;
    if (o.rule == Rule::Length && o.limit < 0) return usage("the Length rule needs --limit N");
    if (o.rule && *o.rule != Rule::Length && o.limit >= 0)
        return usage("--limit goes with the Length rule only (lenjoin, lenjoin-screen)");
    if (o.paths.empty() && o.files0_from.empty()) return usage("no file or folder named");
    return ParseResult::Run;
}

} // namespace whichjoin
