#include "advisor/dictionary.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "advisor/dictionary_server.hpp"

namespace whichjoin {
namespace {

namespace server = dictionary_server;

constexpr const char* kDefaultPath = "/usr/share/hunspell/ru_RU";

// Of the file being examined; its parts may be judged side by side.
std::atomic<int> g_lookups_left{Dictionary::kLookupsPerFile};
// The file being examined asked for the dictionary.
std::atomic<bool> g_asked{false};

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

void close_both(const int (&fds)[2]) {
    for (const int fd : fds)
        if (fd >= 0) (void)::close(fd);
}

// Closes the socket, waits for the child and tells how it ended.
std::string reap(pid_t child, int socket) {
    (void)::close(socket);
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

Dictionary::Dictionary(pid_t child, int socket, std::string charset)
    : child_(child), socket_(socket), charset_(std::move(charset)) {}

Dictionary::~Dictionary() {
    // The child ends when its socket closes.
    if (socket_ >= 0) (void)reap(child_, socket_);
}

std::unique_ptr<Dictionary> Dictionary::start(const std::string& path, std::string& failure) {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        failure = std::strerror(errno);
        return nullptr;
    }
    fds[0] = above_standard(fds[0]);
    fds[1] = above_standard(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        failure = std::strerror(errno);
        close_both(fds);
        return nullptr;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        failure = std::string("no process could be started for it: ") + std::strerror(errno);
        close_both(fds);
        return nullptr;
    }
    if (child == 0) {
        (void)::close(fds[0]);
        server::serve(fds[1], path);
    }
    (void)::close(fds[1]);
    // The child's first word: ready, in its character set, or why not.
    unsigned char head[2];
    char text[255];
    if (!server::receive_all(fds[0], head, sizeof head) ||
        !server::receive_all(fds[0], text, head[1])) {
        failure = reap(child, fds[0]);
        return nullptr;
    }
    std::string said(text, head[1]);
    if (head[0] != server::kReady) {
        failure = head[0] == server::kFailed ? said : "it stopped answering";
        (void)reap(child, fds[0]);
        return nullptr;
    }
    return std::unique_ptr<Dictionary>(new Dictionary(child, fds[0], std::move(said)));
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

void Dictionary::lose() {
    loaded().failure = reap(child_, socket_);
    socket_ = -1;
}

void Dictionary::begin_file() {
    g_lookups_left = kLookupsPerFile;
    g_asked = false;
}

Dictionary* Dictionary::get() {
    g_asked = true;
    Dictionary* d = loaded().dictionary.get();
    return d && d->socket_ >= 0 ? d : nullptr;
}

Dictionary::Use Dictionary::file_use() {
    // Asked for, so sought already: this never loads it.
    if (!g_asked) return {};
    return {loaded().path, loaded().failure};
}

std::optional<bool> Dictionary::knows(std::string_view word, Encoding e) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ < 0 || g_lookups_left.fetch_sub(1) <= 0) return std::nullopt;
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
    if (!server::send_all(socket_, request, 2 + size) ||
        !server::receive_all(socket_, &answer, 1) ||
        (answer != server::kKnown && answer != server::kUnknown)) {
        lose();
        return std::nullopt;
    }
    return answer == server::kKnown;
}

} // namespace whichjoin
