#include "advisor/report/examine.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "advisor/hyphens/language.hpp"
#include "advisor/model/text_pass.hpp"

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

// How the first block says to read the text before the whole is known.
struct Sniff {
    join::LineEnds ends = join::LineEnds::LineConsole;
    Encoding encoding = Encoding::Cp866;
    bool binary = false;
    bool russian = true; // advisor/language.hpp
};

// `census` holds the first block alone: its last character may be cut.
Sniff sniff(std::string_view first, const ByteCensus& census) {
    Sniff s;
    const auto& counts = census.counts();
    if (counts['\n'] == 0 && counts['\r'] > 0) s.ends = join::LineEnds::Screen;
    // Plain ASCII so far: read as the tools' own CP866 until more is known.
    s.encoding = letters_encoding(guess_encoding(census, Extent::Beginning));
    s.binary = looks_binary(census);
    s.russian = looks_russian(first, Letters(s.encoding));
    return s;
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

void advise(TextPass& pass, const WordIndex* words, const Letters& letters, Shown shown,
            FileReport& r) {
    r.pass = pass.finish(r.encoding == Encoding::Utf8);
    r.estimate = estimate(r.pass);
    const Estimate& e = r.estimate;
    r.advice = advice_for(e, r.line_ends, r.name, shown, r.regular);
    if (e.has_runner_up && r.advice.no_command.empty())
        r.runner_up = command_for(e.runner_up, r.line_ends, r.name, shown, r.regular);
    const CandidateResult& made = e.best.result;
    r.result = {made.paragraphs, made.median, made.longest};
    // The text's own encoding judges a dash after a sign (the words go with the pass's).
    const Letters text_letters(letters_encoding(r.encoding));
    LookupBudget lookups;
    r.joins =
        pass.joins().report(family_of(e.best), words, words ? letters : text_letters, lookups);
}

// The file's failure number, or 0 when its report is made.
int examine_file(const std::string& name, Shown shown, FileReport& r) {
    r.name = name;
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return errno;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    const bool regular = S_ISREG(st.st_mode);

    // One reader, a file and a pipe alike: the first block is looked at
    // before a line is cut, and the lines begin with it.
    LineScanner scanner(join::LineEnds::LineConsole);
    scanner.attach(fd.get());
    CensusObserver census;
    scanner.set_observer(&census);
    const std::string_view first = scanner.first_block();
    if (scanner.error() != 0) return scanner.error();
    // A NUL anywhere: the reading stopped at the block that holds it.
    if (census.census.first_nul() >= 0) return kNotText;
    if (first.empty()) return regular ? kEmptyFile : kEmptyInput;
    const Sniff sn = sniff(first, census.census);
    if (sn.binary) return kNotText;
    scanner.set_ends(sn.ends);
    r.regular = regular;
    // The letters of the first block's encoding sort the words and capitals
    // of the pass; the whole text's census names the encoding shown.
    const Letters letters(sn.encoding);
    WordIndex words(letters, sn.russian);
    TextPass pass(*r.survey, letters, &words);
    // A file is looked over once first, for the width its paragraphs were
    // wrapped at and where they stand; a pipe is read once.
    if (regular) pass.set_plan(plan_text(fd.get(), sn.ends, letters));
    ScannedLine line;
    while (scanner.next(line))
        pass.line(line);
    r.ctrl_z = scanner.ctrl_z_offset();
    if (r.ctrl_z >= 0) scanner.read_to_block_end();
    if (scanner.error() != 0) return scanner.error();
    if (census.census.first_nul() >= 0) return kNotText;
    describe_bytes(census.census, regular ? static_cast<std::uint64_t>(st.st_size) : 0, r);
    advise(pass, letters_encoding(r.encoding) == sn.encoding ? &words : nullptr, letters, shown, r);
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
    case kFileOutOfMemory:
        return "out of memory";
    default:
        return std::strerror(error);
    }
}

void examine(const std::string& name, FileReport& r, join::ErrorSlot& error, Shown shown) {
    const int failed = examine_file(name, shown, r);
    if (failed != 0) error.set_error(failed);
}

} // namespace whichjoin
