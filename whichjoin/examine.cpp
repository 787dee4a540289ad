#include "whichjoin/examine.hpp"

#include "core/line_steps.hpp"
#include "rules/gap_rule.hpp"
#include "rules/indent_rule.hpp"
#include "rules/length_rule.hpp"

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
    bool block(const char* bytes, std::size_t size) override {
        census.add(bytes, size);
        return census.first_nul() < 0;
    }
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
    // Plain ASCII so far: read as the tools' own CP866 until more is known.
    s.encoding = letters_encoding(guess_encoding(c));
    std::uint64_t control = 0;
    for (std::size_t b = 0; b < 0x20; ++b)
        if (b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A) control += n[b];
    s.binary = n[0] > 0 || control * 20 > size;
    return s;
}

// What the rules leave at the end of a part, so that the run of the advised
// rule over the next part can start where the run over this one would be.
struct RuleEnds {
    // The flags after the part for either glue coming in, by the rules themselves.
    join::JoinFlags gap[2], indent[2];
    // Of the last line: its leading blanks (up to two), its trimmed length,
    // and its first and last bytes.
    std::uint64_t blanks = 0, length = 0;
    char ends[4] = {0, 0, 0, 0};
    std::string before; // the word half in front of its hyphen, if it ends in one
    bool any = false;

    void line(const ScannedLine& sl, const Letters& letters) {
        any = true;
        for (int g = 0; g < 2; ++g) {
            join::gap_rule(sl.line, gap[g]);
            join::indent_rule(sl.line, indent[g]);
        }
        const join::Line t = join::trim_leading_blanks(sl.line);
        blanks = std::min<std::uint64_t>(sl.leading_blanks, 2);
        length = sl.length - sl.leading_blanks;
        if (t.size() <= 4) {
            std::memcpy(ends, t.data(), t.size());
        } else {
            ends[0] = t[0];
            ends[2] = t[t.size() - 2];
            ends[3] = t[t.size() - 1];
        }
        before.clear();
        if (!t.empty() && t.back() == '-') {
            const std::string_view w = trailing_word(t.substr(0, t.size() - 1), letters);
            if (w.size() <= 64) before.assign(w);
        }
    }

    // The last line in a form that every rule judges as the line itself.
    std::string last_line() const {
        std::string l(static_cast<std::size_t>(blanks), ' ');
        if (length <= 4) return l.append(ends, static_cast<std::size_t>(length));
        l += ends[0];
        l.append(static_cast<std::size_t>(std::min<std::uint64_t>(length, 65540) - 3), 'x');
        return l.append(ends + 2, 2);
    }
};

// One part of the text, surveyed on its own.
struct Part {
    std::unique_ptr<Survey> survey = std::make_unique<Survey>();
    std::unique_ptr<WordIndex> words;
    CensusObserver census;
    SurveyEdges edges;
    RuleEnds rules;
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
    part.rules.gap[1].glue_next = part.rules.indent[1].glue_next = true;
    ScannedLine line;
    while (scanner.next(line)) {
        surveyor.line(line);
        part.rules.line(line, letters);
    }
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
        // A NUL: no text, and no point in looking further for a line end.
        if (std::memchr(buf, 0, static_cast<std::size_t>(n))) return size;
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

} // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): being split into its steps
std::string examine(const std::string& name, FileReport& r, const ExamineOptions& options) {
    r.name = name;
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return std::strerror(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    const bool regular = S_ISREG(st.st_mode);
    r.regular = regular;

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
            std::clamp<std::uint64_t>(size / std::max<std::uint64_t>(options.part_size, 1), 1,
                                      std::max(1u, std::min(options.max_parts, cores))));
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
    std::vector<std::uint64_t> part_lines;
    part_lines.reserve(parts.size());
    for (const Part& p : parts)
        part_lines.push_back(p.survey->lines);
    std::size_t merged = 1;
    for (std::size_t k = 1; k < parts.size(); ++k) {
        if (first_part.error || first_part.ctrl_z >= 0) break;
        ++merged;
        merge_surveys(*first_part.survey, first_part.edges, *parts[k].survey, parts[k].edges);
        first_part.words->merge(*parts[k].words);
        first_part.census.census.merge(parts[k].census.census);
        first_part.error = parts[k].error;
        first_part.ctrl_z = parts[k].ctrl_z;
    }
    r.survey = std::move(first_part.survey);
    auto words = std::move(first_part.words);
    CensusObserver& census = first_part.census;
    // A NUL anywhere: the reading stopped at the block that holds it.
    if (census.census.first_nul() >= 0)
        return "not a text file (it holds NUL or other control bytes)";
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
    Letters letters(letters_encoding(r.encoding));
    WordIndex* index = letters_encoding(r.encoding) == sn.encoding ? words.get() : nullptr;
    const Rule rule = r.estimate.best.rule;
    const int limit = r.estimate.best.limit;
    // The parts of the first pass again, side by side, when the tool reads
    // the lines as the first pass did; each run starts with the glue and the
    // open join that the part before it leaves.
    // With CR LF line ends alone both families of tools read the same lines.
    const bool same_lines =
        r.command.reads == sn.ends || (r.line_ends == LineEndKind::CrLf && !r.ctrl_z_inside);
    const std::size_t runs = same_lines ? merged : 1;
    std::vector<std::unique_ptr<RuleRun>> run;
    std::vector<int> errors(runs, 0);
    bool glue = false;
    std::string before;
    std::uint64_t lines_before = 0;
    for (std::size_t k = 0; k < runs; ++k) {
        run.push_back(std::make_unique<RuleRun>(rule, limit, letters, index));
        if (k > 0) run[k]->continue_after(lines_before, glue, before);
        const RuleEnds& re = parts[k].rules;
        lines_before += part_lines[k];
        if (!re.any) continue;
        join::JoinFlags f;
        if (rule == Rule::Gap) {
            f = re.gap[glue ? 1 : 0];
        } else if (rule == Rule::Indent) {
            f = re.indent[glue ? 1 : 0];
        } else {
            (void)join::LengthRule{static_cast<std::uint16_t>(limit)}(re.last_line(), f);
        }
        glue = f.glue_next || f.glue_this;
        const bool removed = f.glue_next && re.length > 0 && re.ends[3] == '-';
        const bool short_removed =
            f.glue_next && re.length > 0 && re.length <= 4 && re.ends[re.length - 1] == '-';
        before = (re.length > 4 ? removed : short_removed) ? re.before : std::string();
    }
    auto run_part = [&](std::size_t k) {
        LineScanner again(r.command.reads);
        if (runs > 1)
            again.attach_range(fd.get(), cuts[k], cuts[k + 1]);
        else
            again.attach(fd.get());
        ScannedLine line;
        while (again.next(line))
            run[k]->line(line);
        errors[k] = again.error();
    };
    {
        std::vector<std::thread> workers;
        for (std::size_t k = 1; k < runs; ++k)
            workers.emplace_back(run_part, k);
        run_part(0);
        for (std::thread& w : workers)
            w.join();
    }
    for (std::size_t k = 0; k < runs; ++k)
        if (errors[k] != 0) return std::strerror(errors[k]);
    for (std::size_t k = 1; k < runs; ++k)
        RuleRun::merge(*run[0], *run[k]);
    r.result = run[0]->finish();
    r.joins = run[0]->joins();
    return "";
}

} // namespace whichjoin
