/*
 * Carries a line-console run through its dialogue, its closing and its failure report. start()
 * settles the source name and the limit before it opens any file, the caller then joins the lines,
 * and finish() closes both files and signs off. Each operation is followed at once by a check with
 * its own site, and a nonzero error ends the process there through fail(), so later steps can rely
 * on the earlier ones.
 */
#include "line_console_run.hpp"

#include <climits>
#include <cstdio>
#include <unistd.h>

#include "cp866_texts.hpp"
#include "limit_answer.hpp"

namespace join {
namespace {

// The program's own file name, without its directory.
std::string module_name(const char* fallback) {
    char path[PATH_MAX];
    // readlink writes no terminating zero; the length of the name comes from n alone.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return fallback;
    const std::string full(path, static_cast<std::size_t>(n));
    const auto slash = full.find_last_of('/');
    // For example, /usr/bin/lenjoin gives lenjoin.
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

} // namespace

LineConsoleRun::LineConsoleRun(const ToolInfo& tool) : tool_(tool) {}

bool LineConsoleRun::start(int argc, char** argv) {
    std::string source_name = argument_one(argc, argv);
    if (answer_info_request(source_name, tool_)) return false;

    if (source_name.empty()) {
        out_.write(cp866::kNamePrompt);
        check(CheckSite::NamePrompt, out_.take_error());
        const Line typed = files_.console_in().read_line();
        check(CheckSite::NameRead, files_.console_in().take_error());
        source_name.assign(typed);
    }
    if (tool_.asks_limit) {
        out_.write(cp866::kLimitPrompt);
        check(CheckSite::LimitPrompt, out_.take_error());
        const LimitAnswer answer = read_limit_answer(files_.console_in());
        check(CheckSite::LimitRead, answer.error);
        limit_ = answer.limit;
    }

    // The source is opened first, so a source that cannot be opened leaves
    // every file as it was.
    check(CheckSite::OpenSource, files_.open_source(source_name));
    check(CheckSite::CreateTarget, files_.create_target(source_name));
    return true;
}

void LineConsoleRun::finish() {
    // The target's error is checked before the source is closed, so a failed close of the target
    // is the one reported.
    target().close();
    check(CheckSite::CloseTarget, target().take_error());
    source().close();
    check(CheckSite::CloseSource, source().take_error());
    out_.write(kLineEnd);
    check(CheckSite::ClosingLineEnd, out_.take_error());
    std::string banner(cp866::kBanner);
    banner += kLineEnd;
    out_.write(banner);
    check(CheckSite::Banner, out_.take_error());
}

void LineConsoleRun::fail(CheckSite site, int error) {
    const char* exception = error == kOutOfMemory ? "EOutOfMemory" : "EInOutError";
    char address[16];
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(code_address(site)));
    std::string message = line_console_message(error);
    // The full stop is added only where the message lacks one, and an empty message becomes a lone
    // full stop.
    if (message.empty() || message.back() != '.') message += '.';
    std::string report = std::string("Exception ") + exception + " in module " +
                         module_name(tool_.name) + " at " + address + ".\n" + message + "\r\n";
    out_.write(report);
    // No file is closed on this path: the target keeps what reached its file.
    _exit(1);
}

} // namespace join
