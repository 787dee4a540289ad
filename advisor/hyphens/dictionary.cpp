#include "advisor/hyphens/dictionary.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "advisor/hyphens/dictionary_server.hpp"
#include "io/descriptor_io.hpp"

namespace whichjoin {
namespace {

namespace server = dictionary_server;

constexpr const char* kDefaultPath = "/usr/share/hunspell/ru_RU";

bool regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The descriptor moved above the standard three, where one of them was
// closed at start: no write meant for standard output or error may reach
// the child.
int above_standard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    (void)::close(fd);
    errno = error;
    return moved;
}

void close_all(const int (&fds)[4]) {
    for (const int fd : fds)
        if (fd >= 0) (void)::close(fd);
}

// Waits for the child and tells how it ended.
std::string reap(pid_t child) {
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r == child && WIFSIGNALED(status))
        return std::string("its library crashed (") + ::strsignal(WTERMSIG(status)) + ")";
    if (r == child && WIFEXITED(status) && WEXITSTATUS(status) == server::kOutOfMemoryStatus)
        return "out of memory";
    return "it stopped answering";
}

} // namespace

struct Dictionary::Loaded {
    std::string path;    // the one installed or named; empty when there is none
    std::string failure; // why it is not there, or no longer
    std::unique_ptr<Dictionary> dictionary;
};

Dictionary::Dictionary(pid_t child, int to_child, int from_child, int reader, std::string charset)
    : child_(child), to_child_(to_child), from_child_(from_child), reader_(reader),
      charset_(std::move(charset)) {}

Dictionary::~Dictionary() {
    if (to_child_ >= 0) (void)end_child();
}

std::string Dictionary::end_child() {
    // The child ends at the end of its look-ups.
    for (const int fd : {to_child_, from_child_, reader_})
        (void)::close(fd);
    to_child_ = from_child_ = reader_ = -1;
    return reap(child_);
}

std::unique_ptr<Dictionary> Dictionary::start(const std::string& path, std::string& failure) {
    // The look-ups' pipe, then the answers'.
    int fds[4] = {-1, -1, -1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0 || ::pipe2(fds + 2, O_CLOEXEC) != 0) {
        failure = std::strerror(errno);
        close_all(fds);
        return nullptr;
    }
    for (int& fd : fds) {
        fd = above_standard(fd);
        if (fd < 0) {
            failure = std::strerror(errno);
            close_all(fds);
            return nullptr;
        }
    }
    const pid_t child = ::fork();
    if (child < 0) {
        failure = std::string("no process could be started for it: ") + std::strerror(errno);
        close_all(fds);
        return nullptr;
    }
    if (child == 0) server::serve(fds[0], fds[3], path);
    (void)::close(fds[3]);
    std::unique_ptr<Dictionary> d(new Dictionary(child, fds[1], fds[2], fds[0], ""));
    // The child's first word: ready, in its character set, or why not.
    unsigned char head[2];
    char text[255];
    if (!server::read_all(d->from_child_, head, sizeof head) ||
        !server::read_all(d->from_child_, text, head[1])) {
        failure = d->end_child();
        return nullptr;
    }
    std::string said(text, head[1]);
    if (head[0] != server::kReady) {
        failure = head[0] == server::kFailed ? said : "it stopped answering";
        (void)d->end_child();
        return nullptr;
    }
    d->charset_ = std::move(said);
    return d;
}

Dictionary::Loaded& Dictionary::loaded() {
    static Loaded l = [] {
        Loaded sought;
        const char* env = std::getenv("WHICHJOIN_DICTIONARY");
        const std::string path = env ? env : kDefaultPath;
        if (path.empty() || !regular_file(path + ".aff") || !regular_file(path + ".dic"))
            return sought;
        sought.path = path;
        sought.dictionary = start(path, sought.failure);
        return sought;
    }();
    return l;
}

namespace {

// The one child answers one look-up at a time, and the folder conversion
// asks from several threads: a look-up, and what the process knows of the
// dictionary (which a failed look-up changes), are taken in turn.
std::mutex g_turn;

} // namespace

void Dictionary::lose() {
    loaded().failure = end_child();
}

Dictionary* Dictionary::get() {
    Loaded& l = loaded();
    const std::lock_guard<std::mutex> turn(g_turn);
    Dictionary* d = l.dictionary.get();
    return d && d->to_child_ >= 0 ? d : nullptr;
}

Dictionary::Use Dictionary::use() {
    Loaded& l = loaded();
    const std::lock_guard<std::mutex> turn(g_turn);
    return {l.path, l.failure};
}

std::optional<bool> Dictionary::knows(std::string_view word, Encoding e, LookupBudget& budget) {
    const std::lock_guard<std::mutex> turn(g_turn);
    if (to_child_ < 0 || !budget.take()) return std::nullopt;
    Recoder recode(e, charset_);
    const std::string w = recode(word);
    // The library reads a word up to its first NUL.
    const std::size_t size = std::strlen(w.c_str());
    if (size > server::kLongestWord) return false;
    char request[2 + server::kLongestWord];
    request[0] = static_cast<char>(size & 0xFF);
    request[1] = static_cast<char>(size >> 8);
    std::memcpy(request + 2, w.data(), size);
    char answer = 0;
    if (join::write_all(to_child_, request, 2 + size) != 0 ||
        !server::read_all(from_child_, &answer, 1) ||
        (answer != server::kKnown && answer != server::kUnknown)) {
        lose();
        return std::nullopt;
    }
    return answer == server::kKnown;
}

} // namespace whichjoin
