#include "examine.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace whichjoin {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

class CensusObserver final : public BlockObserver {
  public:
    void block(const char* bytes, std::size_t size) override { census.add(bytes, size); }
    ByteCensus census;
};

// The first bytes of the file tell how to read it before the whole is known.
struct Sniff {
    join::LineEnds ends = join::LineEnds::LineConsole;
    Encoding encoding = Encoding::Cp866;
    bool binary = false;
};

Sniff sniff(const char* bytes, std::size_t size) {
    Sniff s;
    ByteCensus c;
    c.add(bytes, size);
    const auto& n = c.counts();
    if (n['\n'] == 0 && n['\r'] > 0) s.ends = join::LineEnds::Screen;
    s.encoding = guess_encoding(c);
    std::uint64_t control = 0;
    for (std::size_t b = 0; b < 0x20; ++b)
        if (b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A) control += n[b];
    s.binary = n[0] > 0 || control * 20 > size;
    return s;
}

} // namespace

std::string examine(const std::string& name, FileReport& r) {
    r.name = name;
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return std::strerror(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    const bool regular = S_ISREG(st.st_mode);

    // The first block decides how the lines are read and which letters are capitals.
    std::unique_ptr<char[]> first(new char[join::kInputBufferSize]);
    std::size_t first_size = 0;
    if (regular) {
        for (;;) {
            const ssize_t n = ::pread(fd.get(), first.get(), join::kInputBufferSize, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::strerror(errno);
            first_size = static_cast<std::size_t>(n);
            break;
        }
        if (first_size == 0) return "the file is empty: there is nothing to join";
    }
    Sniff sn;
    if (regular) {
        sn = sniff(first.get(), first_size);
        if (sn.binary) return "not a text file (it holds NUL or other control bytes)";
    }
    r.analysed_as = sn.ends;

    CensusObserver census;
    LineScanner scanner(sn.ends);
    scanner.attach(fd.get());
    scanner.set_observer(&census);
    Letters sniffed_letters(sn.encoding);
    auto words = std::make_unique<WordIndex>(sniffed_letters);
    Surveyor surveyor(*r.survey, sniffed_letters, words.get());
    ScannedLine line;
    while (scanner.next(line))
        surveyor.line(line);
    if (scanner.error() != 0) return std::strerror(scanner.error());
    if (!regular) {
        // A pipe shows its first bytes only now.
        if (census.census.total() == 0) return "the input is empty: there is nothing to join";
        const auto& n = census.census.counts();
        std::uint64_t control = 0;
        for (std::size_t b = 1; b < 0x20; ++b)
            if (b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A) control += n[b];
        if (n[0] > 0 || control * 20 > census.census.total())
            return "not a text file (it holds NUL or other control bytes)";
    }

    const ByteCensus& c = census.census;
    r.size = regular ? static_cast<std::uint64_t>(st.st_size) : c.total();
    r.crlf = c.crlf();
    r.lone_lf = c.lone_lf();
    r.lone_cr = c.lone_cr();
    r.line_ends = line_end_kind(r.crlf, r.lone_lf, r.lone_cr);
    r.ctrl_z = scanner.ctrl_z_offset();
    r.ctrl_z_inside = r.ctrl_z < 0 && c.counts()[0x1A] > 0;
    r.encoding = guess_encoding(c);
    r.estimate = estimate(*r.survey);
    r.command = command_for(r.estimate.best, r.line_ends, name);

    r.second_pass = regular && ::lseek(fd.get(), 0, SEEK_SET) == 0;
    if (!r.second_pass) return "";
    Letters letters(r.encoding);
    WordIndex* index = r.encoding == sn.encoding ? words.get() : nullptr;
    RuleRun run(r.estimate.best.rule, r.estimate.best.limit, letters, index);
    LineScanner again(r.command.reads);
    again.attach(fd.get());
    while (again.next(line))
        run.line(line);
    if (again.error() != 0) return std::strerror(again.error());
    r.result = run.finish();
    r.joins = run.joins();
    return "";
}

} // namespace whichjoin
