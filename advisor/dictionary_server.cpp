#include "advisor/dictionary_server.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <hunspell/hunspell.h>
#include <new>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "advisor/encoding.hpp"

namespace whichjoin::dictionary_server {
namespace {

// Words that every Russian dictionary knows, from all over its list of
// words, one of them in a form its affixes make: a dictionary that lacks
// one was not loaded whole (a file that could not be read, a load that ran
// short of memory), or is no Russian dictionary at all.
constexpr const char* kProbe[] = {"и", "в", "не", "что", "это", "была"};

void quiet_standard_descriptors() {
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        if (null < 0 || ::dup2(null, fd) < 0) (void)::close(fd);
    if (null > 2) (void)::close(null);
}

// Every descriptor of the parent but the socket and the standard three.
void close_inherited(int socket) {
    if (socket > 3) (void)::close_range(3, static_cast<unsigned>(socket) - 1, 0);
    (void)::close_range(static_cast<unsigned>(socket) + 1, ~0u, 0);
}

void say(int socket, char kind, const std::string& text) {
    const std::size_t size = std::min<std::size_t>(text.size(), 255);
    char message[2 + 255];
    message[0] = kind;
    message[1] = static_cast<char>(size);
    std::memcpy(message + 2, text.data(), size);
    (void)send_all(socket, message, 2 + size);
}

// The loaded dictionary, or nullptr with the reason in `why`.
Hunhandle* load(const std::string& path, std::string& why) {
    // The library only says on standard error that it could not open a
    // file; here the reason is kept.
    for (const char* ext : {".aff", ".dic"}) {
        const int fd = ::open((path + ext).c_str(), O_RDONLY);
        if (fd < 0) {
            why = std::string("cannot read its ") + ext + " file: " + std::strerror(errno);
            return nullptr;
        }
        (void)::close(fd);
    }
    errno = 0;
    Hunhandle* h = Hunspell_create((path + ".aff").c_str(), (path + ".dic").c_str());
    // A word that the library finds no memory for ends its reading of the
    // list, without a word: errno alone tells.
    if (!h || errno == ENOMEM) {
        why = "out of memory";
        return nullptr;
    }
    const char* charset = Hunspell_get_dic_encoding(h);
    Recoder recode(Encoding::Utf8, charset ? charset : "UTF-8");
    for (const char* word : kProbe) {
        if (!Hunspell_spell(h, recode(word).c_str())) {
            why = "it lacks the commonest Russian words";
            return nullptr;
        }
    }
    return h;
}

void answer(int socket, Hunhandle* h) {
    char word[kLongestWord + 1];
    unsigned char head[2];
    while (receive_all(socket, head, sizeof head)) {
        const std::size_t size = head[0] | (std::size_t{head[1]} << 8);
        if (size > kLongestWord || !receive_all(socket, word, size)) return;
        word[size] = '\0';
        const char known = Hunspell_spell(h, word) ? kKnown : kUnknown;
        if (!send_all(socket, &known, 1)) return;
    }
}

} // namespace

void serve(int socket, const std::string& path) {
    // No core file of a crash here: the parent sees the end and says so.
    (void)::prctl(PR_SET_DUMPABLE, 0);
    quiet_standard_descriptors();
    close_inherited(socket);
    bool ready = false;
    try {
        std::string why;
        Hunhandle* h = load(path, why);
        if (!h) {
            say(socket, kFailed, why);
            ::_exit(0);
        }
        const char* charset = Hunspell_get_dic_encoding(h);
        say(socket, kReady, charset ? charset : "UTF-8");
        ready = true;
        answer(socket, h);
    } catch (const std::bad_alloc&) {
        if (!ready) say(socket, kFailed, "out of memory");
        ::_exit(kOutOfMemoryStatus);
    } catch (...) {
        if (!ready) say(socket, kFailed, "its library failed");
        ::_exit(kFailedStatus);
    }
    // Nothing of the parent's is run here: no destructor, no exit handler.
    ::_exit(0);
}

bool send_all(int socket, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_all(int socket, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(socket, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace whichjoin::dictionary_server
