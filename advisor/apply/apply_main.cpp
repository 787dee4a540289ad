#include "advisor/apply/apply_main.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "advisor/apply/apply_options.hpp"
#include "advisor/apply/apply_summary.hpp"
#include "advisor/apply/convert_file.hpp"
#include "advisor/apply/file_list.hpp"
#include "advisor/apply/progress_line.hpp"
#include "advisor/apply/run_state.hpp"
#include "advisor/hyphens/dictionary.hpp"
#include "advisor/report/shell_quote.hpp"
#include "io/descriptor_io.hpp"

namespace whichjoin {
namespace {

// The signals that stop a run, and the pipe that tells the main thread of
// them and of each worker's end (a 0 byte).
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
int g_wake[2] = {-1, -1};

extern "C" void on_stop_signal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    (void)!::write(g_wake[1], &byte, 1);
    errno = saved;
}

bool open_wake_pipe() {
    if (::pipe2(g_wake, O_CLOEXEC) != 0) return false;
    // A full pipe never blocks a worker or the handler: the main thread reads it.
    (void)::fcntl(g_wake[1], F_SETFL, O_NONBLOCK);
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (const int s : kStopSignals) {
        struct sigaction old {};
        // A signal ignored at start stays ignored (nohup).
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        (void)::sigaction(s, &sa, nullptr);
    }
    return true;
}

void say(int fd, const std::string& s) {
    (void)join::write_all(fd, s.data(), s.size());
}

unsigned processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string current_folder() {
    std::string buf(4096, '\0');
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

bool gather_all(const ApplyOptions& o, FileList& list) {
    for (const std::string& p : o.paths)
        gather(p, list);
    if (o.files0_from.empty()) {
        drop_repeats(list);
        return true;
    }
    std::vector<std::string> names;
    int error = 0;
    if (!read_names0(o.files0_from, names, error)) {
        say(2, "whichjoin: cannot read the names in " + shell_quote(o.files0_from, Shown::Locale) +
                   ": " + std::strerror(error) + "\n");
        return false;
    }
    for (const std::string& n : names)
        gather(n, list);
    drop_repeats(list);
    return true;
}

std::string signal_name(int s) {
    switch (s) {
    case SIGINT:
        return "SIGINT (the break key)";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP (a hangup)";
    default:
        return "signal " + std::to_string(s);
    }
}

// The order the files are taken in: the largest first, so that no big book
// is left to one worker at the end.
std::vector<std::size_t> largest_first(const std::vector<SourceFile>& files) {
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&files](std::size_t a, std::size_t b) {
        return files[a].size > files[b].size;
    });
    return order;
}

struct Watch {
    bool progress = false;    // standard error is a terminal
    std::uint64_t passed = 0; // outcomes recorded before the files
    std::uint64_t files = 0, bytes = 0;
    std::chrono::steady_clock::time_point start;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits for the workers, showing the progress; returns the signal that
// stopped the run, or 0 once every worker is done.
int watch_workers(unsigned running, const RunState& state, const Watch& w) {
    while (running > 0) {
        pollfd p{g_wake[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char bytes[64];
            const ssize_t n = ::read(g_wake[0], bytes, sizeof bytes);
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] != 0) return static_cast<unsigned char>(bytes[i]);
                --running;
            }
        }
        if (w.progress && running > 0)
            say(2, progress_line({state.files_done() - w.passed, w.files, state.bytes_done(),
                                  w.bytes, seconds_since(w.start)}));
    }
    return 0;
}

// A stop: every temporary goes at once, the summary names the files not
// done, and the process ends without waiting for the workers.
[[noreturn]] void stop_now(int signal, RunState& state, const std::vector<SourceFile>& files,
                           const Watch& w, int summary_fd) {
    const std::vector<FileOutcome> done = state.stop();
    RunEnd end;
    end.seconds = seconds_since(w.start);
    end.stopped_by = signal_name(signal);
    std::set<std::string> finished;
    for (const FileOutcome& o : done)
        finished.insert(o.source);
    for (const SourceFile& f : files)
        if (!finished.contains(f.path)) end.not_done.push_back(f.path);
    say(summary_fd, apply_summary(done, end));
    ::_exit(apply_status(done, end));
}

} // namespace

int apply_main(const std::vector<std::string>& args) {
    ApplyOptions options;
    std::string message;
    switch (parse_apply_options(args, options, message)) {
    case ParseResult::Usage:
        say(2, message);
        return 2;
    case ParseResult::Done:
        say(1, message);
        return 0;
    case ParseResult::Run:
        break;
    }
    const auto start = std::chrono::steady_clock::now();
    FileList list;
    if (!gather_all(options, list)) return 2;
    if (!open_wake_pipe()) {
        say(2, std::string("whichjoin: cannot start: ") + std::strerror(errno) + "\n");
        return 1;
    }
    // A reader of the JSON lines that goes away leaves the run to finish its files.
    (void)std::signal(SIGPIPE, SIG_IGN);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool progress = ::isatty(2) == 1;
    const int summary_fd = options.json ? 2 : 1;

    RunState state([&options, progress](const FileOutcome& o) {
        if (options.json) say(1, apply_json(o));
        if (!options.json && outcome_of(o.why) == Outcome::Failed)
            say(2, std::string(progress ? kProgressClear : "") + "whichjoin: " +
                       shell_quote(o.source, Shown::Locale) + ": " + o.reason + "\n");
    });
    for (FileOutcome& o : list.passed_over)
        state.record(std::move(o));
    // The dictionary's child is started now, while this is the only thread.
    (void)Dictionary::get();
    std::set_new_handler(nullptr);

    const ConvertContext context{options, state, current_folder(),
                                 static_cast<mode_t>(0666 & ~mask)};
    const std::vector<SourceFile>& files = list.files;
    const std::vector<std::size_t> order = largest_first(files);
    Watch watch{progress, list.passed_over.size(), files.size(), 0, start};
    for (const SourceFile& f : files)
        watch.bytes += f.size;

    std::atomic<std::size_t> next{0};
    const unsigned jobs = static_cast<unsigned>(std::min<std::size_t>(
        options.jobs ? options.jobs : processors(), std::max<std::size_t>(files.size(), 1)));
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            for (std::size_t i; !state.stopping() && (i = next++) < files.size();)
                state.record(convert_file(files[order[i]], context));
            const char done = 0;
            (void)!::write(g_wake[1], &done, 1);
        });
    }
    const int stopped_by = watch_workers(jobs, state, watch);
    if (progress) say(2, kProgressClear);
    if (stopped_by != 0) stop_now(stopped_by, state, files, watch, summary_fd);
    for (std::thread& t : workers)
        t.join();
    RunEnd end;
    end.seconds = seconds_since(start);
    const std::vector<FileOutcome> outcomes = state.outcomes();
    say(summary_fd, apply_summary(outcomes, end));
    return apply_status(outcomes, end);
}

} // namespace whichjoin
