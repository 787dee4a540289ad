#pragma once
// The end of a folder conversion: the summary for people, the JSON line of
// each file for scripts, and the exit status.

#include <string>
#include <vector>

#include "advisor/apply/file_outcome.hpp"

namespace whichjoin {

struct RunEnd {
    double seconds = 0;
    std::string stopped_by;            // the signal's name, when a signal stopped the run
    std::vector<std::string> not_done; // the files the stop left, then
};

std::string apply_summary(const std::vector<FileOutcome>& recorded, const RunEnd& end);
std::string apply_json(const FileOutcome& o);
// 0 when every file was converted or needed nothing, else 1.
int apply_status(const std::vector<FileOutcome>& outcomes, const RunEnd& end);

} // namespace whichjoin
