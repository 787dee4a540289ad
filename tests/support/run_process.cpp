#include "tests/support/run_process.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

void set_limit(int resource, long value) {
    if (value < 0) return;
    const rlimit rl{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    setrlimit(resource, &rl);
}

void redirect(const std::string& path, int fd, int flags) {
    const int f = open(path.c_str(), flags, 0644);
    if (f < 0) _exit(126);
    dup2(f, fd);
    close(f);
}

// A copy of the program at `path` in a folder that every user can enter,
// made once per program and removed when the tests end. A run that drops
// root rights execs the copy: the build may lie under a folder that only
// root may enter (a checkout under /root, mode 0700).
class ReachableCopies {
  public:
    ~ReachableCopies() {
        if (dir_.empty()) return;
        const std::string cmd = "rm -rf '" + dir_ + "'";
        (void)!std::system(cmd.c_str());
    }
    std::string of(const std::string& path) {
        if (const auto found = copies_.find(path); found != copies_.end()) return found->second;
        if (dir_.empty()) {
            std::string tmpl = "/tmp/jointest-bin.XXXXXX";
            if (!mkdtemp(tmpl.data()) || chmod(tmpl.c_str(), 0755) != 0)
                throw std::runtime_error("cannot make a folder for the programs' copies");
            dir_ = tmpl;
        }
        // A folder per program, so that the copy keeps the program's own name.
        const std::string folder = dir_ + "/" + std::to_string(copies_.size());
        if (mkdir(folder.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + folder);
        const std::string copy = folder + "/" + path.substr(path.rfind('/') + 1);
        write_file(copy, read_file(path));
        if (chmod(copy.c_str(), 0755) != 0) throw std::runtime_error("cannot chmod " + copy);
        return copies_[path] = copy;
    }

  private:
    std::string dir_;
    std::map<std::string, std::string> copies_;
};

// `path` is a program that a user other than its owner cannot run: it, or a
// folder on the way to it, is closed to others.
bool closed_to_others(const std::string& path) {
    struct stat st {};
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_mode & S_IXUSR) == 0)
        return false;
    if ((st.st_mode & (S_IROTH | S_IXOTH)) != (S_IROTH | S_IXOTH)) return true;
    for (auto slash = path.rfind('/'); slash != 0 && slash != std::string::npos;
         slash = path.rfind('/', slash - 1)) {
        if (stat(path.substr(0, slash).c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return true;
    }
    return false;
}

// The command that a run execs: as given, but when the run drops root rights,
// each program in it that the dropped user could not reach (the command
// itself, or one that a shell or setsid in front of it runs) is its copy.
std::vector<std::string> program_for(const std::vector<std::string>& argv,
                                     const RunOptions& options) {
    if (!options.as_nobody || geteuid() != 0) return argv;
    static ReachableCopies copies;
    std::vector<std::string> reachable = argv;
    for (auto& word : reachable)
        if (closed_to_others(word)) word = copies.of(word);
    return reachable;
}

// In the child: lays out its descriptors, limits and rights, then runs argv.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const RunOptions& options,
                             int in_fd, int out_fd, int err_fd) {
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    if (err_fd >= 0) dup2(err_fd, 2);
    for (int fd = 3; fd < 1024; ++fd)
        close(fd); // the test's own pipes and files stay out of the child
    if (options.close_stdout_early) {
        // Wait until the parent has closed its reading end: it closes the
        // reading end first and then standard input's writing end (such a run
        // has no input), so the end of standard input comes after both. A read
        // of 0 bytes would not wait, and the tool could write before the close.
        char c;
        while (read(0, &c, 1) < 0 && errno == EINTR) {
        }
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (!options.stdin_path.empty()) redirect(options.stdin_path, 0, O_RDONLY);
    if (!options.stdout_path.empty()) redirect(options.stdout_path, 1, O_WRONLY | O_CREAT);
    if (options.new_session) setsid();
    set_limit(RLIMIT_FSIZE, options.file_size_limit);
    set_limit(RLIMIT_AS, options.address_space_limit);
    set_limit(RLIMIT_NOFILE, options.open_files_limit);
    if (options.as_nobody && geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    }
    for (const auto& e : options.env)
        putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (options.close_stdin) close(0);
    if (options.close_stdout) close(1);
    execve(args[0], args.data(), environ);
    _exit(127);
}

int exit_status(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void read_all(int fd, std::string& into) {
    char buf[65536];
    ssize_t r;
    while ((r = read(fd, buf, sizeof buf)) > 0 || (r < 0 && errno == EINTR))
        if (r > 0) into.append(buf, static_cast<std::size_t>(r));
}

} // namespace

// The child's setup between fork and exec is one straight list of the
// options, each a short branch: read as a table, not split.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
RunResult run_process(const std::vector<std::string>& argv, const RunOptions& options) {
    if (options.close_stdout_early && !options.input.empty())
        throw std::invalid_argument("close_stdout_early needs a run with no input");
    const std::vector<std::string> command = program_for(argv, options);
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    // Standard error goes to a file, read after the exit, so that it never blocks the child.
    FILE* err_file = options.capture_stderr ? tmpfile() : nullptr;
    std::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0)
        exec_child(command, options, in_pipe[0], out_pipe[1], err_file ? fileno(err_file) : -1);
    close(in_pipe[0]);
    close(out_pipe[1]);
    if (options.close_stdout_early) {
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    RunResult result;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    const auto started = std::chrono::steady_clock::now();
    bool killed = false;
    while (in_fd >= 0 || out_pipe[0] >= 0) {
        int wait_ms = -1;
        if (options.kill_after_ms >= 0 && !killed) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count();
            if (elapsed >= options.kill_after_ms) {
                kill(pid, SIGKILL);
                killed = true;
            } else {
                wait_ms = static_cast<int>(options.kill_after_ms - elapsed);
            }
        }
        pollfd fds[2];
        int n = 0;
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        if (out_pipe[0] >= 0) fds[n++] = {out_pipe[0], POLLIN, 0};
        if (poll(fds, static_cast<nfds_t>(n), wait_ms) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                const ssize_t w =
                    write(in_fd, options.input.data() + written,
                          std::min<std::size_t>(65536, options.input.size() - written));
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 || written == options.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
            } else {
                char buf[65536];
                const ssize_t r = read(out_pipe[0], buf, sizeof buf);
                if (r > 0) {
                    result.output.append(buf, static_cast<std::size_t>(r));
                } else {
                    close(out_pipe[0]);
                    out_pipe[0] = -1;
                }
            }
        }
    }
    int status = 0;
    if (options.kill_after_ms >= 0 && !killed) {
        // The output closed first; the deadline still holds for the process.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count();
            if (elapsed >= options.kill_after_ms) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } else {
        waitpid(pid, &status, 0);
    }
    result.status = exit_status(status);
    if (err_file) {
        rewind(err_file);
        read_all(fileno(err_file), result.errors);
        fclose(err_file);
    }
    return result;
}

BackgroundRun::BackgroundRun(const std::vector<std::string>& argv, const RunOptions& options) {
    const std::vector<std::string> command = program_for(argv, options);
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    std::signal(SIGPIPE, SIG_IGN);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) exec_child(command, options, in_pipe[0], out_pipe[1], -1);
    close(in_pipe[0]);
    close(out_pipe[1]);
    (void)!write(in_pipe[1], options.input.data(), options.input.size());
    close(in_pipe[1]);
    out_fd_ = out_pipe[0];
}

BackgroundRun::~BackgroundRun() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
}

RunResult BackgroundRun::wait() {
    RunResult result;
    read_all(out_fd_, result.output);
    close(out_fd_);
    out_fd_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    result.status = exit_status(status);
    return result;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/jointest.XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    path_ = tmpl;
}

TempDir::~TempDir() {
    const std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    (void)!std::system(cmd.c_str());
}

DeviceFullTurn::DeviceFullTurn() {
    // Read-only and readable by all, so that suites of other users can share it.
    fd_ =
        ::open("/tmp/paragraph-joiners-tests.dev-full.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot open the /dev/full turn's lock file");
    while (::flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR) throw std::runtime_error("cannot take the /dev/full turn");
}

DeviceFullTurn::~DeviceFullTurn() {
    ::close(fd_);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

namespace {
std::map<std::string, std::string>* g_snapshot = nullptr;
std::size_t g_prefix = 0;
int add_to_snapshot(const char* path, const struct stat* st, int type, FTW*) {
    if (type == FTW_F && S_ISREG(st->st_mode))
        (*g_snapshot)[std::string(path).substr(g_prefix)] = read_file(path);
    else if (type == FTW_SL)
        (*g_snapshot)[std::string(path).substr(g_prefix)] = "(symbolic link)";
    return 0;
}
} // namespace

std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    g_snapshot = &files;
    g_prefix = dir.size() + 1;
    nftw(dir.c_str(), add_to_snapshot, 16, FTW_PHYS);
    g_snapshot = nullptr;
    return files;
}

} // namespace testing_support
