/*
 * Runs a tool inside a tmux pane and follows it from outside. start() writes a shell script into
 * the temporary directory and opens the session on it; the script leaves marker files there as it
 * goes. The queries look at those files, the captured screen or /proc, and those that must wait
 * poll through wait_for(). Whatever uses the session needs start() first, which creates it.
 */
#include "tests/support/screen_run_in_tmux.hpp"
#include "tests/support/built_tools.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace testing_support {

const std::string kLenjoinScreen = built_tools::lenjoin_screen;
const std::string kIndjoinScreen = built_tools::indjoin_screen;
const std::string kGapjoinScreen = built_tools::gapjoin_screen;
const std::string kLimitQuestion = "Введите длину строки, меньше которой считать концом абзаца";
const std::string kNameQuestion = "Введите имя файла";
const std::string kBanner = "Готово: строки склеены в абзацы.";

const std::vector<ScreenTool>& all_screen_tools() {
    static const std::vector<ScreenTool> tools = {
        {kLenjoinScreen, true}, {kIndjoinScreen, false}, {kGapjoinScreen, false}};
    return tools;
}

ScreenRunInTmux::ScreenRunInTmux(std::string tool, std::string args, int columns, int rows,
                                 const std::string& stdin_file)
    : input_redirect(stdin_file.empty() ? "" : "< '" + stdin_file + "'"), tool_(std::move(tool)),
      args_(std::move(args)), columns_(columns), rows_(rows) {}

void ScreenRunInTmux::start() {
    std::string script = job_control ? "set -m\n" : "";
    // The trap keeps the shell alive through Ctrl-C to record the exit code; a handled signal,
    // unlike an ignored one, goes back to its default in the tool.
    script += "cd '" + dir.path() + "'\ntrap : INT\nulimit -c 0\n";
    script += "stty -g > stty.before\n";
    if (address_space_kib > 0) script += "ulimit -v " + std::to_string(address_space_kib) + "\n";
    script += "'" + tool_ + "' " + args_ + " " + input_redirect;
    script += "\nrc=$?\n";
    // A stop gives a status above 128 (SIGTSTP is 20, so 148), as a fatal signal does; kill -0
    // tells them apart, since only a stopped job still exists.
    if (job_control)
        script += "while [ $rc -gt 128 ] && kill -0 %1 2>/dev/null; do\n"
                  "  echo; echo 'Stopped: the shell has the terminal'\n"
                  "  : > stopped.flag; read line; rm -f stopped.flag; fg; rc=$?\ndone\n";
    script += "stty -g > stty.after\n";
    if (long_line_after)
        script +=
            "printf '%s\\n' " + std::string(static_cast<std::size_t>(columns_ + 20), 'W') + "\n";
    // The rename makes exit.code appear with its content already in it, so exit_code() never
    // parses a half-written file. The sleep keeps the pane open for reading the screen.
    script += "echo $rc > exit.tmp && mv exit.tmp exit.code\nexec sleep 600\n";
    write_file(dir.file("run.sh"), script);
    session = std::make_unique<TmuxSession>(columns_, rows_, dir.file("run.sh"));
}

bool ScreenRunInTmux::ended() const {
    return file_exists(dir.file("exit.code"));
}

bool ScreenRunInTmux::stopped() const {
    return file_exists(dir.file("stopped.flag"));
}

int ScreenRunInTmux::exit_code() {
    wait_for([&] { return ended(); }, 20000);
    return ended() ? std::stoi(read_file(dir.file("exit.code"))) : -1;
}

bool ScreenRunInTmux::shows(int row, const std::string& text) {
    return wait_for([&] {
        const auto rows = screen();
        return row >= 1 && static_cast<std::size_t>(row) <= rows.size() &&
               rows[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
    });
}

bool ScreenRunInTmux::shows_anywhere(const std::string& text) {
    return wait_for([&] {
        const auto rows = screen();
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find(text) != std::string::npos;
        });
    });
}

std::string ScreenRunInTmux::modes_before() {
    wait_for([&] { return file_exists(dir.file("stty.before")); });
    return read_file(dir.file("stty.before"));
}

bool ScreenRunInTmux::modes_restored() {
    return file_exists(dir.file("stty.after")) &&
           read_file(dir.file("stty.before")) == read_file(dir.file("stty.after"));
}

// With 80 columns the script prints 100 letters, so wrapping gives a row of 80 and then one of
// exactly 20.
bool ScreenRunInTmux::long_line_wrapped() {
    const std::string full(static_cast<std::size_t>(columns_), 'W');
    const std::string rest(20, 'W');
    return wait_for([&] {
        const auto rows = screen();
        for (std::size_t r = 0; r + 1 < rows.size(); ++r)
            if (rows[r] == full && rows[r + 1] == rest) return true;
        return false;
    });
}

std::string ScreenRunInTmux::tty_modes() {
    RunOptions options;
    return run_process({"/bin/sh", "-c", "stty -g < '" + session->pane_tty() + "'"}, options)
        .output;
}

int ScreenRunInTmux::tool_pid() {
    // The pid found first is kept, so later calls do not search again, even after the tool has
    // ended.
    if (pid_ > 0) return pid_;
    // The shell's child that runs the tool (not the stty before it).
    wait_for([&] {
        const std::string shell = std::to_string(session->pane_pid());
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        for (int pid; children >> pid;) {
            // Between fork and exec a child still has the shell's command line, so a child counts
            // only once its first argument is the tool's path.
            std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
            std::string program;
            if (std::getline(cmdline, program, '\0') && program == tool_) pid_ = pid;
        }
        return pid_ > 0;
    });
    return pid_;
}

char ScreenRunInTmux::tool_state() {
    std::ifstream stat("/proc/" + std::to_string(tool_pid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name in parentheses may itself hold spaces or a ')', so the state letter is
    // taken two places after the last one.
    const auto paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() ? '?' : line[paren + 2];
}

long ScreenRunInTmux::tool_syscall() {
    std::ifstream in("/proc/" + std::to_string(tool_pid()) + "/syscall");
    long number = -1;
    // While the tool is running rather than waiting, the file holds a word instead of a number and
    // the extraction fails.
    return in >> number ? number : -1;
}

long long ScreenRunInTmux::tool_bytes_read() {
    std::ifstream in("/proc/" + std::to_string(tool_pid()) + "/io");
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

void ScreenRunInTmux::answer_limit(const std::string& answer) {
    if (!shows(1, kLimitQuestion)) return;
    session->type(answer);
    session->keys({"Enter"});
}

} // namespace testing_support
