// whichjoin: tells which tool and which limit fit a hard-wrapped text, and
// which of the hyphen joins that the tool would make look wrong. It only
// reads; no file is written.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "advisor/apply/apply_main.hpp"
#include "advisor/hyphens/dictionary.hpp"
#include "advisor/report/examine.hpp"
#include "advisor/report/report.hpp"
#include "console/locale_charset.hpp"
#include "core/version.hpp"
#include "io/descriptor_io.hpp"
#include "io/memory_reserve.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: whichjoin [--json] FILE...\n"
    "       whichjoin --apply [OPTION]... PATH...   (see whichjoin --apply --help)\n"
    "\n"
    "Reads each hard-wrapped text FILE and tells which of the five joining tools\n"
    "and, for lenjoin, which limit fit it, with the exact command to run. It shows\n"
    "the text's shape and a picture of its line lengths, the result to expect, and\n"
    "the hyphen joins whose joined word looks wrong. No file is written.\n"
    "\n"
    "  --apply    convert every text under PATH by its own advice\n"
    "  --json     one JSON object per file, one per line (UTF-8)\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit status: 0 when every file was examined, 1 when any could not be.\n"
    "\n"
    "See man whichjoin for the whole story.\n";

// The report's width: the terminal's, else COLUMNS, else 80; within bounds,
// since a width is a promise of room for bars and lines.
constexpr int kMinWidth = 20, kMaxWidth = 1000;

int terminal_width() {
    winsize ws{};
    int n = 80;
    if (::isatty(1) && ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
        n = ws.ws_col;
    } else if (const char* c = std::getenv("COLUMNS")) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(c, &end, 10);
        if (end != c && *end == '\0' && errno == 0 && v > 0)
            n = static_cast<int>(std::min<long>(v, kMaxWidth));
    }
    return std::clamp(n, kMinWidth, kMaxWidth);
}

// Standard output failed: the message, and the run ends with 1.
[[noreturn]] void output_failed(int error) {
    std::string m = "whichjoin: cannot write the report to standard output: ";
    m += std::strerror(error);
    m += '\n';
    (void)join::write_all(2, m.data(), m.size());
    std::_Exit(1);
}

void out(const std::string& s) {
    if (const int error = join::write_all(1, s.data(), s.size())) output_failed(error);
}

void message(const std::string& s) {
    (void)join::write_all(2, s.data(), s.size());
}

// Examines one file and writes its report; returns false when the file
// could not be examined. Running out of memory ends this file only: the
// reserve set aside at start pays for the message.
bool report_on(const std::string& name, bool json, const whichjoin::TextStyle& style, bool first) {
    join::ErrorSlot failure;
    whichjoin::Dictionary::begin_file();
    try {
        whichjoin::FileReport report;
        whichjoin::examine(name, report, failure);
        if (!failure.failed()) {
            out(json ? whichjoin::json_report(report)
                     : (first ? "" : "\n") + whichjoin::text_report(report, style));
            return true;
        }
    } catch (const std::bad_alloc&) {
        join::release_failure_memory();
        failure.set_error(whichjoin::kOutOfMemory);
    }
    const std::string text = whichjoin::failure_text(failure.take_error());
    message("whichjoin: " + whichjoin::shell_quote(name, whichjoin::Shown::Locale) + ": " + text +
            "\n");
    if (json) out(whichjoin::json_failure(name, text));
    join::reserve_failure_memory();
    return false;
}

// Memory ran out before any file was looked at (the command line, the
// locale): there is no file to end and perhaps no memory to throw with, so
// a message, and the run ends with 1.
void out_of_memory_at_start() {
    constexpr char m[] = "whichjoin: out of memory\n";
    (void)join::write_all(2, m, sizeof m - 1);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
    std::set_new_handler(out_of_memory_at_start);
    join::reserve_failure_memory();
    bool json = false, options = true;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "--apply") return whichjoin::apply_main(args);
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--json") {
            json = true;
        } else if (options && a == "--help") {
            out(kUsage);
            return 0;
        } else if (options && a == "--version") {
            out(std::string("whichjoin ") + join::kVersion + "\n");
            return 0;
        } else if (options && a.size() > 1 && a[0] == '-') {
            const bool plain = whichjoin::printable(a, whichjoin::Shown::Locale);
            message("whichjoin: unknown option " +
                    (plain ? a : whichjoin::shell_quote(a, whichjoin::Shown::Locale)) +
                    " (see whichjoin --help)\n");
            return 1;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        message("whichjoin: no file named (see whichjoin --help)\n");
        return 1;
    }
    whichjoin::TextStyle style;
    style.charset = join::locale_charset();
    style.picture.width = terminal_width();
    style.picture.blocks = ::isatty(1) && join::charset_is_utf8(style.charset);
    // From here on, running out of memory ends the file being examined.
    std::set_new_handler(nullptr);
    int status = 0;
    bool first = true;
    for (const std::string& f : files) {
        if (report_on(f, json, style, first))
            first = false;
        else
            status = 1;
    }
    return status;
}
