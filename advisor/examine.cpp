#include "advisor/examine.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "advisor/language.hpp"
#include "advisor/text_pass.hpp"
#include "core/buffer_sizes.hpp"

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
    bool block(const char* bytes, std::size_t size) override {
        census.add(bytes, size);
        return census.first_nul() < 0;
    }
    ByteCensus census;
};

bool looks_binary(const ByteCensus& c) {
    const auto& n = c.counts();
    std::uint64_t control = 0;
    for (std::size_t b = 1; b < 0x20; ++b)
        if (b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A) control += n[b];
    return n[0] > 0 || control * 20 > c.total();
}

// How the first bytes say to read the text before the whole is known.
struct Sniff {
    join::LineEnds ends = join::LineEnds::LineConsole;
    Encoding encoding = Encoding::Cp866;
    bool binary = false;
    bool russian = true; // advisor/language.hpp
};

// The first block of a regular file, read without moving the offset.
int sniff_file(int fd, Sniff& s) {
    std::unique_ptr<char[]> first(new char[join::kInputBufferSize]);
    ssize_t n;
    do {
        n = ::pread(fd, first.get(), join::kInputBufferSize, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno;
    if (n == 0) return kEmptyFile;
    ByteCensus c;
    c.add(first.get(), static_cast<std::size_t>(n));
    const auto& counts = c.counts();
    if (counts['\n'] == 0 && counts['\r'] > 0) s.ends = join::LineEnds::Screen;
    // Plain ASCII so far: read as the tools' own CP866 until more is known.
    s.encoding = letters_encoding(guess_encoding(c));
    s.binary = looks_binary(c);
    s.russian = looks_russian(std::string_view(first.get(), static_cast<std::size_t>(n)),
                              Letters(s.encoding));
    return s.binary ? kNotText : 0;
}

// The one pass: every line through the scanner into the text pass.
int read_text(int fd, join::LineEnds ends, TextPass& pass, CensusObserver& census,
              std::int64_t& ctrl_z) {
    LineScanner scanner(ends);
    scanner.attach(fd);
    scanner.set_observer(&census);
    ScannedLine line;
    while (scanner.next(line))
        pass.line(line);
    ctrl_z = scanner.ctrl_z_offset();
    return scanner.error();
}

void describe_bytes(const ByteCensus& c, std::uint64_t size, FileReport& r) {
    r.size = size ? size : c.total();
    r.crlf = c.crlf();
    r.lone_lf = c.lone_lf();
    r.lone_cr = c.lone_cr();
    r.line_ends = line_end_kind(r.crlf, r.lone_lf, r.lone_cr);
    r.ctrl_z_inside = r.ctrl_z < 0 && c.ctrl_z() > 0;
    r.encoding = guess_encoding(c);
}

JoinFamily family_of(const Choice& c) {
    switch (c.rule) {
    case Rule::Gap:
        return JoinFamily::Gap;
    case Rule::Indent:
        return JoinFamily::Indent;
    case Rule::Length:
        break;
    }
    return c.limit == 0 ? JoinFamily::LengthZero : JoinFamily::Length;
}

void advise(const TextPass& pass, const WordIndex* words, const Letters& letters, FileReport& r) {
    r.pass = pass.finish(r.encoding == Encoding::Utf8);
    r.estimate = estimate(r.pass);
    r.command = advice_for(r.estimate, r.line_ends, r.name);
    const CandidateResult& made = r.estimate.best.result;
    r.result = {made.paragraphs, made.median, made.longest};
    // The text's own encoding judges a dash after a sign (the words go with the pass's).
    const Letters text_letters(letters_encoding(r.encoding));
    r.joins =
        pass.joins().report(family_of(r.estimate.best), words, words ? letters : text_letters);
}

// The file's failure number, or 0 when its report is made.
int examine_file(const std::string& name, FileReport& r) {
    r.name = name;
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    const bool regular = S_ISREG(st.st_mode);

    Sniff sn;
    if (regular) {
        if (const int failed = sniff_file(fd.get(), sn)) return failed;
    }
    r.analysed_as = sn.ends;
    r.regular = regular;
    // The letters of the first block's encoding sort the words and capitals
    // of the pass; the whole text's census names the encoding shown.
    const Letters letters(sn.encoding);
    WordIndex words(letters, sn.russian);
    TextPass pass(*r.survey, letters, &words);
    CensusObserver census;
    const int error = read_text(fd.get(), sn.ends, pass, census, r.ctrl_z);
    if (error != 0) return error;
    // A NUL anywhere: the reading stopped at the block that holds it.
    if (census.census.first_nul() >= 0) return kNotText;
    if (!regular) {
        // A pipe shows its bytes only now.
        if (census.census.total() == 0) return kEmptyInput;
        if (looks_binary(census.census)) return kNotText;
    }
    describe_bytes(census.census, regular ? static_cast<std::uint64_t>(st.st_size) : 0, r);
    advise(pass, letters_encoding(r.encoding) == sn.encoding ? &words : nullptr, letters, r);
    return 0;
}

} // namespace

std::string failure_text(int error) {
    switch (error) {
    case kNotText:
        return "not a text file (it holds NUL or other control bytes)";
    case kEmptyFile:
        return "the file is empty: there is nothing to join";
    case kEmptyInput:
        return "the input is empty: there is nothing to join";
    case kOutOfMemory:
        return "out of memory";
    default:
        return std::strerror(error);
    }
}

void examine(const std::string& name, FileReport& r, join::ErrorSlot& error) {
    const int failed = examine_file(name, r);
    if (failed != 0) error.set_error(failed);
}

} // namespace whichjoin
