#pragma once
// One file of a folder conversion, from its source to its result: examined
// as whichjoin examines it, joined by the advised rule through the tools'
// own join loop, written under a temporary name and renamed into place.

#include <string>
#include <sys/types.h>

#include "advisor/apply/apply_options.hpp"
#include "advisor/apply/file_list.hpp"
#include "advisor/apply/file_outcome.hpp"
#include "advisor/apply/run_state.hpp"

namespace whichjoin {

struct ConvertContext {
    const ApplyOptions& options;
    RunState& state;
    std::string current_folder;
    mode_t file_mode = 0644; // 0666 less the umask, as the tools create files
};

FileOutcome convert_file(const SourceFile& source, const ConvertContext& context);

} // namespace whichjoin
