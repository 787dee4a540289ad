/*
 * Turns the recorded outcomes into what a run reports: a text summary, a JSON object for one file
 * at a time, and the exit status. Each outcome carries a Why, and outcome_of folds it into the
 * kinds that the headings, the status words and the exit status go by. Nothing here prints or
 * keeps state: the caller writes the strings out, at the normal end or at a stop.
 */
#include "advisor/apply/apply_summary.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "advisor/apply/progress_line.hpp"
#include "advisor/report/report.hpp"
#include "advisor/report/shell_quote.hpp"

namespace whichjoin {
namespace {

// The order of the groups in the summary. Why::None is not here, as converted files are only
// counted; another Why missing here would leave its files in the total but in no group.
constexpr Why kReasons[] = {Why::DoneAlready, Why::NothingToDo, Why::ToolsResult, Why::NotText,
                            Why::Empty,       Why::NotRegular,  Why::Unsure,      Why::TargetExists,
                            Why::Busy,        Why::Stopped,     Why::Failed};

const char* status_word(Outcome o) {
    switch (o) {
    case Outcome::Converted:
        return "converted";
    case Outcome::Skipped:
        return "skipped";
    case Outcome::LeftOut:
        return "left out";
    case Outcome::Failed:
        break;
    }
    return "failed";
}

std::string files(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

std::string name(const std::string& path) {
    return shell_quote(path, Shown::Locale);
}

// "lenjoin 30, gapjoin 10": the counts of a tally, largest first.
std::string counts(const std::map<std::string, std::size_t>& tally) {
    // The map hands over the names in alphabetical order and the stable sort keeps it among equal
    // counts, so gapjoin 5 comes before lenjoin 5 on every run.
    std::vector<std::pair<std::string, std::size_t>> v(tally.begin(), tally.end());
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string s;
    for (const auto& [k, n] : v)
        s += (s.empty() ? "" : ", ") + k + " " + std::to_string(n);
    return s;
}

} // namespace

// These words serve both the summary's headings and the "reason" field of the JSON, so a new
// wording reaches scripts too.
const char* why_word(Why why) {
    switch (why) {
    case Why::None:
        return "converted";
    case Why::DoneAlready:
        return "done already";
    case Why::NothingToDo:
        return "nothing to do";
    case Why::ToolsResult:
        return "a result already";
    case Why::NotText:
        return "not text";
    case Why::Empty:
        return "empty";
    case Why::NotRegular:
        return "not a regular file";
    case Why::Unsure:
        return "unsure";
    case Why::TargetExists:
        return "result exists";
    case Why::Busy:
        return "busy";
    case Why::Stopped:
        return "stopped";
    case Why::Failed:
        break;
    }
    return "failed";
}

std::string apply_json(const FileOutcome& o) {
    const auto text_or_null = [](const std::string& s) {
        return s.empty() ? std::string("null") : json_quoted(s);
    };
    // This field opens the object, so its first character is dropped; the target's field, which
    // follows another, is taken whole.
    std::string j = "{" + json_name_field("file", o.source).substr(1);
    j += o.target.empty() ? std::string(",\"target\":null") : json_name_field("target", o.target);
    j += ",\"status\":" + json_quoted(status_word(outcome_of(o.why)));
    // The names cross over: "reason" is the short word for o.why, and "why" below is the sentence
    // in o.reason.
    j += ",\"reason\":" + (o.why == Why::None ? std::string("null") : json_quoted(why_word(o.why)));
    j += ",\"why\":" + text_or_null(o.reason);
    j += ",\"tool\":" + text_or_null(o.examined ? o.tool : "");
    // A rule without a limit leaves -1 in the outcome, which is shown as null, as is the limit of
    // a file that was not examined.
    j += ",\"limit\":" + (o.examined && o.limit >= 0 ? std::to_string(o.limit) : "null");
    j += ",\"confidence\":" + text_or_null(o.confidence);
    j += ",\"share\":" + (o.examined ? json_number(o.share) : "null");
    j += ",\"encoding\":" + text_or_null(o.encoding);
    j += ",\"line_ends\":" + text_or_null(o.line_ends);
    j += ",\"doubtful_joins\":" + (o.examined ? std::to_string(o.doubtful) : "null");
    j += ",\"size\":" + std::to_string(o.size);
    // convert_file sets `written` before the commit, so a file whose commit failed can hold a
    // count without a result; only a converted file shows it.
    j += ",\"written\":" + (o.why == Why::None ? std::to_string(o.written) : "null");
    return j + "}\n";
}

std::string apply_summary(const std::vector<FileOutcome>& recorded, const RunEnd& end) {
    std::vector<FileOutcome> outcomes = recorded;
    // Workers finish in no fixed order; sorting a copy by path keeps the lists in the same order
    // from run to run.
    std::sort(outcomes.begin(), outcomes.end(),
              [](const FileOutcome& a, const FileOutcome& b) { return a.source < b.source; });
    std::map<std::string, std::size_t> tools, sureness;
    std::size_t converted = 0, doubtful_files = 0;
    std::uint64_t bytes = 0, doubtful = 0;
    for (const FileOutcome& o : outcomes) {
        if (o.why != Why::None) continue;
        ++converted;
        bytes += o.size;
        ++tools[o.tool];
        ++sureness[o.confidence];
        doubtful += o.doubtful;
        // The comparison adds 1 or 0: converted files with 0, 2 and 5 doubtful joins give 7 in 2
        // files.
        doubtful_files += o.doubtful > 0;
    }
    char took[32];
    std::snprintf(took, sizeof took, "%.1f s", end.seconds);
    // The total is of the recorded outcomes, skipped ones included; after a stop the files not
    // done are outside it and are listed at the end.
    std::string s = "Converted " + std::to_string(converted) + " of " + files(outcomes.size()) +
                    " (" + human_bytes(bytes) + ") in " + took + ".\n";
    if (converted > 0) {
        s += "  by tool: " + counts(tools) + "\n";
        s += "  by confidence: " + counts(sureness) + "\n";
        s += "  doubtful hyphen joins: " + std::to_string(doubtful) + " in " +
             files(doubtful_files) + (doubtful ? " (whichjoin FILE lists them)" : "") + "\n";
    }
    for (const Why why : kReasons) {
        std::string lines;
        std::size_t n = 0;
        for (const FileOutcome& o : outcomes) {
            if (o.why != why) continue;
            ++n;
            lines += "  " + name(o.source) + ": " + o.reason + "\n";
        }
        if (n == 0) continue;
        const Outcome kind = outcome_of(why);
        const std::string heading = kind == Outcome::Failed ? "Failed"
                                    : kind == Outcome::LeftOut
                                        ? std::string("Left out, ") + why_word(why)
                                        : std::string("Skipped, ") + why_word(why);
        s += heading;
        s += ": ";
        s += files(n);
        s += '\n';
        s += lines;
    }
    if (!end.stopped_by.empty()) {
        s += "Stopped by " + end.stopped_by + ": " + files(end.not_done.size()) +
             " not done (no partial result is left); a re-run finishes them:\n";
        for (const std::string& f : end.not_done)
            s += "  " + name(f) + "\n";
    }
    return s;
}

int apply_status(const std::vector<FileOutcome>& outcomes, const RunEnd& end) {
    // A stop gives 1 even when each recorded file went well. Without one, skipped files leave the
    // status at 0.
    if (!end.stopped_by.empty()) return 1;
    for (const FileOutcome& o : outcomes) {
        const Outcome k = outcome_of(o.why);
        if (k == Outcome::LeftOut || k == Outcome::Failed) return 1;
    }
    return 0;
}

} // namespace whichjoin
