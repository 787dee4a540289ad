// whichjoin: tells which tool and which limit fit a hard-wrapped text, and
// which of the hyphen joins that the tool would make look wrong. It only
// reads; no file is written.

#include <cstdlib>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "console/locale_charset.hpp"
#include "core/version.hpp"
#include "io/descriptor_io.hpp"
#include "whichjoin/examine.hpp"
#include "whichjoin/report.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: whichjoin [--json] FILE...\n"
    "\n"
    "Reads each hard-wrapped text FILE and tells which of the five joining tools\n"
    "and, for lenjoin, which limit fit it, with the exact command to run. It shows\n"
    "the text's shape and a picture of its line lengths, the result to expect, and\n"
    "the hyphen joins whose joined word looks wrong. No file is written.\n"
    "\n"
    "  --json     one JSON object per file, one per line (UTF-8)\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit status: 0 when every file was examined, 1 when any could not be.\n"
    "\n"
    "See man whichjoin for the whole story.\n";

void out(const std::string& s, int fd = 1) {
    (void)join::write_all(fd, s.data(), s.size());
}

int terminal_width() {
    winsize ws{};
    if (::isatty(1) && ::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    if (const char* c = std::getenv("COLUMNS")) {
        const int n = std::atoi(c);
        if (n > 20) return n;
    }
    return 80;
}

} // namespace

int main(int argc, char** argv) {
    bool json = false, options = true;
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
            out("whichjoin: unknown option " + a + " (see whichjoin --help)\n", 2);
            return 1;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        out("whichjoin: no file named (see whichjoin --help)\n", 2);
        return 1;
    }
    whichjoin::TextStyle style;
    style.charset = join::locale_charset();
    style.picture.width = terminal_width();
    style.picture.blocks = ::isatty(1) && join::charset_is_utf8(style.charset);
    int status = 0;
    bool first = true;
    for (const std::string& f : files) {
        whichjoin::FileReport report;
        const std::string failure = whichjoin::examine(f, report);
        if (!failure.empty()) {
            std::string message = "whichjoin: ";
            message += f;
            message += ": ";
            message += failure;
            message += '\n';
            out(message, 2);
            status = 1;
            continue;
        }
        if (json) {
            out(whichjoin::json_report(report));
        } else {
            out((first ? "" : "\n") + whichjoin::text_report(report, style));
            first = false;
        }
    }
    return status;
}
