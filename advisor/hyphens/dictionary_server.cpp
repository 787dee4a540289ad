#include "advisor/hyphens/dictionary_server.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <hunspell/hunspell.h>
#include <new>
#include <sys/prctl.h>
#include <unistd.h>

#include "advisor/scan/encoding.hpp"
#include "io/descriptor_io.hpp"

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

// Every descriptor of the parent but the two pipes and the standard three.
void close_inherited(int a, int b) {
    const unsigned low = static_cast<unsigned>(std::min(a, b)),
                   high = static_cast<unsigned>(std::max(a, b));
    if (low > 3) (void)::close_range(3, low - 1, 0);
    if (high > low + 1) (void)::close_range(low + 1, high - 1, 0);
    (void)::close_range(high + 1, ~0u, 0);
}

void say(int answers, char kind, const std::string& text) {
    const std::size_t size = std::min<std::size_t>(text.size(), 255);
    char message[2 + 255];
    message[0] = kind;
    message[1] = static_cast<char>(size);
    std::copy_n(text.data(), size, message + 2);
    (void)join::write_all(answers, message, 2 + size);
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

// Reads until `buf` holds at least `least` bytes (of at most `room`):
// false at the end of the pipe or on an error.
bool fill(int fd, char* buf, std::size_t least, std::size_t room, std::size_t& have) {
    while (have < least) {
        const ssize_t n = ::read(fd, buf + have, room - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

void answer(int requests, int answers, Hunhandle* h) {
    // A look-up comes in one write, so one read mostly takes it whole.
    char buf[2 + kLongestWord + 1];
    std::size_t have = 0;
    while (fill(requests, buf, 2, sizeof buf - 1, have)) {
        const std::size_t size = static_cast<unsigned char>(buf[0]) |
                                 (std::size_t{static_cast<unsigned char>(buf[1])} << 8);
        if (size > kLongestWord || !fill(requests, buf, 2 + size, sizeof buf - 1, have)) return;
        const char kept = buf[2 + size];
        buf[2 + size] = '\0';
        const char known = Hunspell_spell(h, buf + 2) ? kKnown : kUnknown;
        buf[2 + size] = kept;
        if (join::write_all(answers, &known, 1) != 0) return;
        have -= 2 + size;
        std::memmove(buf, buf + 2 + size, have);
    }
}

} // namespace

void serve(int requests, int answers, const std::string& path) {
    // No core file of a crash here: the parent sees the end and says so.
    (void)::prctl(PR_SET_DUMPABLE, 0);
    quiet_standard_descriptors();
    close_inherited(requests, answers);
    bool ready = false;
    try {
        std::string why;
        Hunhandle* h = load(path, why);
        if (!h) {
            say(answers, kFailed, why);
            ::_exit(0);
        }
        const char* charset = Hunspell_get_dic_encoding(h);
        say(answers, kReady, charset ? charset : "UTF-8");
        ready = true;
        answer(requests, answers, h);
    } catch (const std::bad_alloc&) {
        if (!ready) say(answers, kFailed, "out of memory");
        ::_exit(kOutOfMemoryStatus);
    } catch (...) {
        if (!ready) say(answers, kFailed, "its library failed");
        ::_exit(kFailedStatus);
    }
    // Nothing of the parent's is run here: no destructor, no exit handler.
    ::_exit(0);
}

bool read_all(int fd, void* data, std::size_t size) {
    std::size_t have = 0;
    return fill(fd, static_cast<char*>(data), size, size, have);
}

} // namespace whichjoin::dictionary_server
