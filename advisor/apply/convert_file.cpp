#include "advisor/apply/convert_file.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "advisor/apply/block_target.hpp"
#include "advisor/apply/lf_screen_source.hpp"
#include "advisor/apply/result_place.hpp"
#include "advisor/apply/stale_temporaries.hpp"
#include "advisor/hyphens/dictionary.hpp"
#include "advisor/report/examine.hpp"
#include "core/join_loop.hpp"
#include "core/tool_catalogue.hpp"
#include "io/source_reader.hpp"
#include "rules/rule_kind.hpp"

namespace whichjoin {
namespace {

// The reads of the join pass: large, as only the lines matter.
constexpr std::size_t kReadBlock = std::size_t{1} << 20;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { release(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes it; 0 or the errno value.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

  private:
    int fd_;
};

// Where a join failed, as the loop's check sites name it.
struct JoinFailure {
    bool reading;
    int error;
};

// The run that the join loop drives: a failed check ends this file only.
template <class Source> struct ApplyRun {
    enum class Site { EndTest, ReadLine, WritePiece, OutOfMemory };
    Source& in;
    BlockTarget& out;
    Source& source() { return in; }
    BlockTarget& target() { return out; }
    void before_line() {}
    [[noreturn]] void fail(Site site, int error) {
        throw JoinFailure{site != Site::WritePiece, error};
    }
    void finish() {}
};

template <class Source, class Rule>
void join_through(Source& in, BlockTarget& out, const Rule& rule) {
    ApplyRun<Source> run{in, out};
    join::join_all_lines(run, rule);
}

// Whether the catalogue's tool of this name runs on the text screen.
bool screen_tool(const std::string& name) {
    for (const join::ToolInfo* tool : join::catalogue::joiners)
        if (name == tool->name) return tool->text_screen();
    return false;
}

bool newer_or_same(const struct stat& a, const struct stat& b) {
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}

std::string percent(double share) {
    return std::to_string(std::lround(share * 100)) + "%";
}

// A result that is there already: done when it is at least as new as its
// source, else left for --force. False when there is none (or --force).
bool result_there(const struct stat& source, const ConvertContext& c, FileOutcome& o) {
    struct stat st {};
    if (c.options.force || ::lstat(o.target.c_str(), &st) != 0) return false;
    if (newer_or_same(st, source)) {
        o.why = Why::DoneAlready;
        o.reason = "its result is there and at least as new as it";
    } else {
        o.why = Why::TargetExists;
        o.reason = "a file of its result's name is there, older than it (--force replaces it)";
    }
    return true;
}

void failed(FileOutcome& o, const std::string& what, int error) {
    o.why = Why::Failed;
    o.reason = what + std::strerror(error);
}

// The advice as the outcome shows it; false when the file is not to be joined.
bool take_advice(const FileReport& r, const ConvertContext& c, Command& command, FileOutcome& o) {
    o.examined = true;
    o.confidence = confidence(r.estimate);
    o.share = r.estimate.best.share;
    o.encoding = encoding_name(r.encoding);
    o.line_ends = line_end_name(r.line_ends);
    o.doubtful = r.joins.doubtful;
    if (c.options.rule) {
        Choice forced;
        forced.rule = *c.options.rule;
        forced.limit = c.options.limit;
        command = command_for(forced, r.line_ends, r.name);
        o.limit = forced.rule == Rule::Length ? forced.limit : -1;
    } else {
        command = r.advice;
        o.limit = r.estimate.best.rule == Rule::Length ? r.estimate.best.limit : -1;
    }
    o.tool = command.tool;
    if (!c.options.rule && r.estimate.joined) {
        o.why = Why::NothingToDo;
        o.reason = command.no_command;
        return false;
    }
    if (!command.no_command.empty()) {
        o.why = Why::Failed;
        o.reason = command.no_command;
        return false;
    }
    if (!c.options.rule && sureness_of(o.confidence.c_str()) < c.options.least) {
        o.why = Why::Unsure;
        o.reason = "the advice is " + o.confidence + " (" + percent(o.share) +
                   " of the paragraphs expected whole); --confidence unsure converts it";
        return false;
    }
    return true;
}

// Joins the source `fd` into `out` as the command's tool would; 0, or the
// errno value with `reading` set for a read that failed.
int join_file(int fd, const FileReport& r, const Command& command, const ConvertContext& c,
              BlockTarget& out, bool& reading) {
    const Rule rule = c.options.rule ? *c.options.rule : r.estimate.best.rule;
    const int limit = c.options.rule ? c.options.limit : r.estimate.best.limit;
    // The tool's line ends; a screen tool on a text with LF line ends reads
    // the lines of its CR LF form, as the command's copy gives it.
    const bool screen = screen_tool(command.tool);
    const join::LineEnds reads = screen ? join::LineEnds::Screen : join::LineEnds::LineConsole;
    const bool lf_form = screen && !screen_tools_read(r.line_ends);
    try {
        join::with_rule(rule_kind(rule), static_cast<std::uint16_t>(limit < 0 ? 0 : limit),
                        [&](const auto& paragraph_rule) {
                            if (lf_form) {
                                LfScreenSource in(fd, kReadBlock);
                                join_through(in, out, paragraph_rule);
                            } else {
                                join::SourceReader in(reads, kReadBlock);
                                in.attach(fd);
                                join_through(in, out, paragraph_rule);
                            }
                        });
        out.flush();
        return out.take_error();
    } catch (const JoinFailure& f) {
        reading = f.reading;
        return f.error;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

// Writes the result under a temporary name beside it and renames it into place.
void write_result(int fd, const FileReport& r, const Command& command, const ConvertContext& c,
                  FileOutcome& o) {
    const std::string folder = folder_of(o.target);
    if (!c.options.output.empty()) {
        if (const int e = make_folders(folder)) return failed(o, "cannot make the folder: ", e);
    }
    std::string temporary = temporary_pattern(folder, base_of(o.target));
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0)
        return failed(
            o, "cannot write in the folder of its result (--output DIR writes elsewhere): ", errno);
    if (!c.state.add_temporary(temporary)) {
        (void)::unlink(temporary.c_str());
        o.why = Why::Stopped;
        o.reason = "the run was stopped";
        return;
    }
    claim_temporary(out.get());
    (void)::fchmod(out.get(), c.file_mode);
    bool reading = false;
    int error = ::lseek(fd, 0, SEEK_SET) < 0 ? errno : 0;
    BlockTarget target(out.get(), c.options.form, r.encoding);
    if (error == 0) error = join_file(fd, r, command, c, target, reading);
    if (const int closed = out.release(); error == 0) error = closed;
    if (error != 0) {
        c.state.drop_temporary(temporary);
        return failed(o, reading ? "cannot read it: " : "cannot write its result: ", error);
    }
    o.written = target.written();
    error = c.state.commit(temporary, o.target, c.options.force);
    if (error == ECANCELED) {
        o.why = Why::Stopped;
        o.reason = "the run was stopped";
    } else if (error == EEXIST) {
        o.why = Why::TargetExists;
        o.reason = "a file of its result's name came meanwhile (--force replaces it)";
    } else if (error != 0) {
        failed(o, "cannot put its result in place: ", error);
    }
}

} // namespace

FileOutcome convert_file(const SourceFile& source, const ConvertContext& c) {
    FileOutcome o;
    o.source = source.path;
    o.size = source.size;
    const std::string base = base_of(source.path);
    if (!base.empty() && base.back() == '~') {
        o.why = Why::ToolsResult;
        o.reason = "its name ends in ~, as the tools name what they write: a result already";
        return o;
    }
    o.target = result_path(source.path, c.options.output, c.current_folder);
    Descriptor fd(::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        failed(o, "", errno);
        return o;
    }
    o.size = static_cast<std::uint64_t>(st.st_size);
    if (result_there(st, c, o)) {
        // Done: when no run holds it, what a killed run left of it goes.
        if (o.why == Why::DoneAlready && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            remove_stale_temporaries(o.target);
        return o;
    }
    // One run converts a file at a time: the lock is held until its result is in place.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        // No other run converts it now: its temporaries that no run holds are a killed run's.
        remove_stale_temporaries(o.target);
    } else {
        if (errno == EWOULDBLOCK) {
            o.why = Why::Busy;
            o.reason = "another run converts it now";
            return o;
        }
        if (errno != ENOLCK && errno != EOPNOTSUPP) {
            failed(o, "", errno);
            return o;
        }
    }
    // The other run may have finished it while this one waited to look.
    if (result_there(st, c, o)) return o;
    struct stat at_target {};
    if (::stat(o.target.c_str(), &at_target) == 0 && at_target.st_dev == st.st_dev &&
        at_target.st_ino == st.st_ino) {
        o.why = Why::Failed;
        o.reason = "its result's name is the file itself (a link): a source is never written";
        return o;
    }
    join::ErrorSlot failure;
    FileReport report;
    try {
        examine(source.path, report, failure);
    } catch (const std::bad_alloc&) {
        failure.set_error(kFileOutOfMemory);
    }
    if (failure.failed()) {
        const int e = failure.take_error();
        o.why = e == kNotText ? Why::NotText : e == kEmptyFile ? Why::Empty : Why::Failed;
        o.reason = failure_text(e);
        return o;
    }
    Command command;
    if (!take_advice(report, c, command, o)) return o;
    if (c.state.stopping()) {
        o.why = Why::Stopped;
        o.reason = "the run was stopped";
        return o;
    }
    write_result(fd.get(), report, command, c, o);
    return o;
}

} // namespace whichjoin
