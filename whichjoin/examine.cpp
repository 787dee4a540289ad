#include "examine.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// One part of the text, surveyed on its own.
struct Part {
    std::unique_ptr<Survey> survey = std::make_unique<Survey>();
    std::unique_ptr<WordIndex> words;
    CensusObserver census;
    SurveyEdges edges;
    int error = 0;
    std::int64_t ctrl_z = -1;
};

void survey_part(int fd, std::uint64_t begin, std::uint64_t end, bool ranged, join::LineEnds ends,
                 const Letters& letters, Part& part) {
    LineScanner scanner(ends);
    if (ranged)
        scanner.attach_range(fd, begin, end);
    else
        scanner.attach(fd);
    scanner.set_observer(&part.census);
    part.words = std::make_unique<WordIndex>(letters);
    Surveyor surveyor(*part.survey, letters, part.words.get());
    ScannedLine line;
    while (scanner.next(line))
        surveyor.line(line);
    part.error = scanner.error();
    part.ctrl_z = scanner.ctrl_z_offset();
    part.edges = surveyor.edges();
}

// The start of the first line that begins at or after `from`, or `size`.
std::uint64_t next_line_start(int fd, std::uint64_t from, std::uint64_t size, join::LineEnds ends) {
    const char end_byte = ends == join::LineEnds::Screen ? join::kCR : join::kLF;
    char buf[1 << 16];
    while (from < size) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(from));
        if (n <= 0) return size;
        const void* hit = std::memchr(buf, end_byte, static_cast<std::size_t>(n));
        if (!hit) {
            from += static_cast<std::uint64_t>(n);
            continue;
        }
        std::uint64_t start =
            from + static_cast<std::uint64_t>(static_cast<const char*>(hit) - buf) + 1;
        if (end_byte == join::kCR && start < size) {
            // The LF of a CR LF belongs to the line end.
            char next = 0;
            if (::pread(fd, &next, 1, static_cast<off_t>(start)) == 1 && next == join::kLF) ++start;
        }
        return start;
    }
    return size;
}

// Parts of at least this size are surveyed side by side.
constexpr std::uint64_t kPartSize = std::uint64_t{8} << 20;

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

    // The first pass, in parts read side by side for a large file; the
    // parts' counts are added up in order.
    Letters sniffed_letters(sn.encoding);
    std::vector<std::uint64_t> cuts = {0};
    const std::uint64_t size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (regular) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const auto parts = static_cast<unsigned>(
            std::clamp<std::uint64_t>(size / kPartSize, 1, std::min(8u, cores)));
        for (unsigned k = 1; k < parts; ++k) {
            const std::uint64_t cut = next_line_start(fd.get(), size / parts * k, size, sn.ends);
            if (cut > cuts.back() && cut < size) cuts.push_back(cut);
        }
    }
    cuts.push_back(size);
    std::vector<Part> parts(cuts.size() - 1);
    {
        std::vector<std::thread> workers;
        for (std::size_t k = 1; k < parts.size(); ++k)
            workers.emplace_back(survey_part, fd.get(), cuts[k], cuts[k + 1], true, sn.ends,
                                 std::cref(sniffed_letters), std::ref(parts[k]));
        survey_part(fd.get(), cuts[0], cuts[1], regular, sn.ends, sniffed_letters, parts[0]);
        for (std::thread& w : workers)
            w.join();
    }
    Part& first_part = parts[0];
    for (std::size_t k = 1; k < parts.size(); ++k) {
        if (first_part.error || first_part.ctrl_z >= 0) break;
        merge_surveys(*first_part.survey, first_part.edges, *parts[k].survey, parts[k].edges);
        first_part.words->merge(*parts[k].words);
        first_part.census.census.merge(parts[k].census.census);
        first_part.error = parts[k].error;
        first_part.ctrl_z = parts[k].ctrl_z;
    }
    r.survey = std::move(first_part.survey);
    auto words = std::move(first_part.words);
    CensusObserver& census = first_part.census;
    if (first_part.error != 0) return std::strerror(first_part.error);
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
    r.ctrl_z = first_part.ctrl_z;
    r.ctrl_z_inside = r.ctrl_z < 0 && c.ctrl_z() > 0;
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
    ScannedLine line;
    while (again.next(line))
        run.line(line);
    if (again.error() != 0) return std::strerror(again.error());
    r.result = run.finish();
    r.joins = run.joins();
    return "";
}

} // namespace whichjoin
