// whichjoin: tells which tool and which limit fit a hard-wrapped text, and
// which of the hyphen joins that the tool would make look wrong. It only
// reads; no file is written.

#include "advisor/apply/apply_main.hpp"
#include "advisor/report/whichjoin_run.hpp"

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

} // namespace

int main(int argc, char** argv) {
    return whichjoin::run_whichjoin(kUsage, argc, argv, whichjoin::apply_main);
}
