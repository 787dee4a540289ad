#pragma once
// Runs a built program as a child process, the way a user or a script would.

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// Built with AddressSanitizer: the limits on memory that a test sets leave
// the sanitizer itself no room, so such tests are skipped.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct RunOptions {
    std::string cwd;                 // working directory of the child
    std::string input;               // written to its standard input, then closed
    std::string stdin_path;          // standard input from this file instead
    std::string stdout_path;         // standard output to this file (say /dev/full) instead
    bool close_stdin = false;        // standard input closed at start
    bool close_stdout = false;       // standard output closed at start
    bool capture_stderr = false;     // collect standard error in RunResult::errors
    long file_size_limit = -1;       // RLIMIT_FSIZE in bytes, when not negative
    long address_space_limit = -1;   // RLIMIT_AS in bytes, when not negative
    long open_files_limit = -1;      // RLIMIT_NOFILE, when not negative
    bool close_stdout_early = false; // standard output a pipe whose reader is gone (no input)
    bool new_session = false;        // a session of its own: no controlling terminal
    std::vector<std::string> env;    // extra NAME=VALUE entries
    bool as_nobody = false;          // drop root rights, so that file modes hold
    int kill_after_ms = -1;          // SIGKILL the child after this long, when not negative
};

struct RunResult {
    int status = -1;    // exit status, or 128 + signal
    std::string output; // all of standard output
    std::string errors; // standard error, with capture_stderr
};

RunResult run_process(const std::vector<std::string>& argv, const RunOptions& options);

// A child that runs while the test goes on. Its standard input is
// options.input, written at the start (keep it small); its standard output
// is collected by wait(). A child still running at destruction is killed.
class BackgroundRun {
  public:
    BackgroundRun(const std::vector<std::string>& argv, const RunOptions& options);
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    RunResult wait();

  private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
};

// A fresh temporary directory, removed with its contents by the destructor.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Held while a test makes /dev/full a tool's target. The tools lock their
// target exclusively and never wait for the lock, and every such target is
// the one device: two of these tests at once (ctest -j, or two suites on one
// machine) would see "File access denied" instead of the full disk. The
// tests wait for each other on a lock file of their own instead.
class DeviceFullTurn {
  public:
    DeviceFullTurn();
    ~DeviceFullTurn();
    DeviceFullTurn(const DeviceFullTurn&) = delete;
    DeviceFullTurn& operator=(const DeviceFullTurn&) = delete;

  private:
    int fd_ = -1;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Every file under `dir` (relative path to contents), for telling which files a run changed.
std::map<std::string, std::string> snapshot(const std::string& dir);

} // namespace testing_support
