/*
 * Each operation runs one tmux client command to its end and, where an answer is needed, parses
 * what it prints. The terminal itself lives in a tmux server reached through socket_; the object
 * keeps only that name and the row count. Sending keys does not wait for the program to react, so
 * callers poll for the effect with wait_for().
 */
#include "tests/support/tmux_session.hpp"

#include <chrono>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "tests/support/run_process.hpp"

namespace testing_support {
namespace {

const std::vector<std::string> kUtf8Env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

} // namespace

std::string TmuxSession::tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/env", "tmux", "-L", socket_, "-f", "/dev/null"});
    RunOptions options;
    options.env = kUtf8Env;
    return run_process(args, options).output;
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& script_path) : rows_(rows) {
    static int serial = 0;
    // The process id separates test programs that run at once, the serial number the sessions
    // within one, so that no two share a server.
    socket_ = "jointest-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "sh",
          script_path});
}

TmuxSession::~TmuxSession() {
    tmux({"kill-server"});
}

void TmuxSession::keys(const std::vector<std::string>& names) {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
}

void TmuxSession::type(const std::string& text) {
    // With -l the text is taken literally: "Enter" is typed as five letters, not as the key.
    tmux({"send-keys", "-t", "0", "-l", text});
}

std::vector<std::string> TmuxSession::screen() const {
    std::istringstream in(tmux({"capture-pane", "-p", "-t", "0"}));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    // Pads or cuts to the window's height, so that callers can count on rows_ entries.
    rows.resize(static_cast<std::size_t>(rows_));
    return rows;
}

std::pair<int, int> TmuxSession::cursor() const {
    std::istringstream in(tmux({"display-message", "-p", "-t", "0", "#{cursor_x} #{cursor_y}"}));
    int x = -1, y = -1;
    in >> x >> y;
    // tmux counts from 0, callers from 1; with no output both stay -1 and the result is {0, 0}.
    return {x + 1, y + 1};
}

int TmuxSession::pane_pid() const {
    return std::stoi(tmux({"display-message", "-p", "-t", "0", "#{pane_pid}"}));
}

std::string TmuxSession::pane_tty() const {
    std::string tty = tmux({"display-message", "-p", "-t", "0", "#{pane_tty}"});
    while (!tty.empty() && tty.back() == '\n')
        tty.pop_back();
    return tty;
}

bool TmuxSession::wraps_lines() const {
    return tmux({"display-message", "-p", "-t", "0", "#{wrap_flag}"}).rfind('1', 0) == 0;
}

void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    rows_ = rows;
}

bool wait_for(const std::function<bool()>& done, int timeout_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last check, for a condition that came true during the final sleep.
    return done();
}

} // namespace testing_support

namespace testing_support {

void TmuxSession::log_output(const std::string& path) {
    // With -o, a second call closes the pipe that the first one opened.
    tmux({"pipe-pane", "-o", "-t", "0", "cat >> '" + path + "'"});
}

} // namespace testing_support
