/*
 * Holds the dialogue, the closing and the failure report of a line-console run. start() gets the
 * name and the limit, then opens the source and creates the target; finish() closes them in the
 * reverse order and writes the banner. Errors are left in the object that did the work and are
 * taken right after each step, so that the report names the right site. The failure path is static
 * and builds its text on the stack, because it must also work before a run exists and when memory
 * has run out.
 */
#include "line_console/line_console_run.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "answer/limit_answer.hpp"
#include "console/cp866_texts.hpp"
#include "io/descriptor_io.hpp"

namespace join {
namespace {

// The report, built in place.
struct ReportText {
    // A name that fills PATH_MAX still leaves 160 bytes; the fixed wording and the address take at
    // most 50 of them.
    char bytes[PATH_MAX + 160];
    std::size_t used = 0;
    void add(std::string_view text) {
        // Text that does not fit is cut off, so used never passes the size of bytes.
        const std::size_t n = std::min(text.size(), sizeof bytes - used);
        std::memcpy(bytes + used, text.data(), n);
        used += n;
    }
};

// The program's own file name, without its directory.
std::string_view module_name(char (&path)[PATH_MAX], const char* fallback) {
    // The whole buffer may be filled, since the result is measured by n and needs no terminating
    // zero. The returned view points into path, so the caller must keep that buffer alive while
    // using the name.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0) return fallback;
    const std::string_view full(path, static_cast<std::size_t>(n));
    const auto slash = full.find_last_of('/');
    return slash == std::string_view::npos ? full : full.substr(slash + 1);
}

} // namespace

LineConsoleRun::LineConsoleRun(const ToolInfo& tool) : tool_(tool) {}

bool LineConsoleRun::start(int argc, char** argv) {
    std::string source_name = argument_one(argc, argv);
    if (answer_info_request(source_name, tool_)) return false;
    tell(ignored_names_note(tool_, ignored_names(argc, argv)));

    if (source_name.empty()) {
        out_.write(cp866::kNamePrompt);
        check(*this, CheckSite::NamePrompt, out_.take_error());
        const Line typed = files_.console_in().read_line();
        check(*this, CheckSite::NameRead, files_.console_in().take_error());
        source_name.assign(typed);
    }
    if (tool_.asks_limit()) {
        out_.write(cp866::kLimitPrompt);
        check(*this, CheckSite::LimitPrompt, out_.take_error());
        // The answer's error has a slot of its own, apart from errors of the prompt.
        ErrorSlot answer_error;
        limit_ = read_limit_answer(files_.console_in(), answer_error);
        check(*this, CheckSite::LimitRead, answer_error.take_error());
    }

    // The source is opened first, so a source that cannot be opened leaves
    // every file as it was.
    files_.open_source(source_name);
    check(*this, CheckSite::OpenSource, files_.take_error());
    files_.create_target(source_name);
    check(*this, CheckSite::CreateTarget, files_.take_error());
    return true;
}

void LineConsoleRun::finish() {
    // The target is closed and checked first, so an error in closing the source cannot hide one in
    // the target.
    target().close();
    check(*this, CheckSite::CloseTarget, target().take_error());
    source().close();
    check(*this, CheckSite::CloseSource, source().take_error());
    out_.write(kLineEnd);
    check(*this, CheckSite::ClosingLineEnd, out_.take_error());
    std::string banner(cp866::kBanner);
    banner += kLineEnd;
    out_.write(banner);
    check(*this, CheckSite::Banner, out_.take_error());
}

void LineConsoleRun::fail_at_start(const ToolInfo& tool, CheckSite site, int error) {
    char path[PATH_MAX];
    char address[16];
    // Eight hex digits with leading zeros: OpenSource prints as 0040A2F0.
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(code_address(site)));
    const ConsoleMessage message = line_console_message(error);
    const std::string_view text(message.text);
    ReportText report;
    report.add("Exception ");
    report.add(error == kOutOfMemory ? "EOutOfMemory" : "EInOutError");
    report.add(" in module ");
    report.add(module_name(path, tool.name));
    report.add(" at ");
    report.add(address);
    report.add(".\n");
    report.add(text);
    // The empty test must come first, as back() on an empty view is undefined.
    if (text.empty() || text.back() != '.') report.add(".");
    report.add("\r\n");
    // ASCII but for the program's name, which is the host's own bytes: written as they are.
    (void)write_all(1, report.bytes, report.used);
    // No file is closed on this path: the target keeps what reached its file.
    _exit(1);
}

} // namespace join
