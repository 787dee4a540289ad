#include "advisor/report/whichjoin_run.hpp"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

#include "advisor/report/examine.hpp"
#include "advisor/report/report.hpp"
#include "console/locale_charset.hpp"
#include "core/tool_catalogue.hpp"
#include "core/version.hpp"
#include "io/descriptor_io.hpp"
#include "io/memory_reserve.hpp"
#include "process/program_name.hpp"
#include "text/charset_name.hpp"

namespace whichjoin {
namespace {

// whichjoin's identity (--version, --help, its page), and the start of every
// message: the running program's own name.
constexpr std::string_view kName = join::catalogue::whichjoin.name;

std::string said_by() {
    return std::string(join::ProgramName::get()) + ": ";
}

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
    std::string m = said_by() + "cannot write the report to standard output: ";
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
bool report_on(const std::string& name, bool json, const TextStyle& style, bool first) {
    join::ErrorSlot failure;
    try {
        FileReport report;
        examine(name, report, failure, json ? Shown::Utf8 : Shown::Locale);
        if (!failure.failed()) {
            out(json ? json_report(report) : (first ? "" : "\n") + text_report(report, style));
            return true;
        }
    } catch (const std::bad_alloc&) {
        join::release_failure_memory();
        failure.set_error(kFileOutOfMemory);
    }
    const std::string text = failure_text(failure.take_error());
    message(said_by() + shell_quote(name, Shown::Locale) + ": " + text + "\n");
    if (json) out(json_failure(name, text));
    join::reserve_failure_memory();
    return false;
}

// Memory ran out before any file was looked at (the command line, the
// locale): there is no file to end and perhaps no memory to throw with, so
// a message, and the run ends with 1.
void out_of_memory_at_start() {
    const std::string_view name = join::ProgramName::get();
    constexpr char m[] = ": out of memory\n";
    (void)join::write_all(2, name.data(), name.size());
    (void)join::write_all(2, m, sizeof m - 1);
    std::_Exit(1);
}

} // namespace

RunOptions parse_options(int argc, char** argv) {
    RunOptions o;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        if (options && std::string_view(argv[i]) == "--") break;
        if (std::string_view(argv[i]) == "--apply") {
            o.action = RunOptions::Action::Apply;
            return o;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--json") {
            o.json = true;
        } else if (options && a == "--help") {
            o.action = RunOptions::Action::Help;
            return o;
        } else if (options && a == "--version") {
            o.action = RunOptions::Action::Version;
            return o;
        } else if (options && a.size() > 1 && a[0] == '-') {
            const bool plain = printable(a, Shown::Locale);
            o.action = RunOptions::Action::Refuse;
            o.refusal = said_by() + "unknown option " +
                        (plain ? a : shell_quote(a, Shown::Locale)) + " (see " +
                        std::string(kName) + " --help)\n";
            return o;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) {
        o.action = RunOptions::Action::Refuse;
        o.refusal = said_by() + "no file named (see " + std::string(kName) + " --help)\n";
    }
    return o;
}

int run_whichjoin(const char* usage, int argc, char** argv, ApplyRun apply) {
    join::ProgramName::find(join::catalogue::whichjoin.name);
    std::set_new_handler(out_of_memory_at_start);
    // The locale's character set, for the names and words shown, once.
    std::setlocale(LC_CTYPE, "");
    join::reserve_failure_memory();
    const RunOptions o = parse_options(argc, argv);
    switch (o.action) {
    case RunOptions::Action::Help:
        out(usage);
        return 0;
    case RunOptions::Action::Version:
        out(std::string(kName) + " " + join::kVersion + "\n");
        return 0;
    case RunOptions::Action::Refuse:
        message(o.refusal);
        return 1;
    case RunOptions::Action::Apply:
        return apply(std::vector<std::string>(argv + 1, argv + argc));
    case RunOptions::Action::Examine:
        break;
    }
    TextStyle style;
    style.charset = join::locale_charset();
    style.picture.width = terminal_width();
    style.picture.blocks = ::isatty(1) && join::charset_is_utf8(style.charset);
    // From here on, running out of memory ends the file being examined.
    std::set_new_handler(nullptr);
    int status = 0;
    bool first = true;
    for (const std::string& f : o.files) {
        if (report_on(f, o.json, style, first))
            first = false;
        else
            status = 1;
    }
    return status;
}

} // namespace whichjoin
