#pragma once
// The files that a folder conversion takes: the files named, and every
// file under the folders named, in the order of their names.

#include <string>
#include <vector>

#include "advisor/apply/file_outcome.hpp"

namespace whichjoin {

struct SourceFile {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t device = 0, inode = 0;
};

struct FileList {
    std::vector<SourceFile> files;
    // What was met and not taken (links and devices in folders, names that
    // cannot be read), with the reason.
    std::vector<FileOutcome> passed_over;
};

// Adds `given` (a file, or a folder walked through) to `list`.
void gather(const std::string& given, FileList& list);

// Keeps the first name of each file that was named or found twice (a file
// and its folder, a link): one run converts a file once.
void drop_repeats(FileList& list);

// Reads NUL-separated names from `from` ("-": standard input); false with
// the errno value in `error` when it cannot be read.
bool read_names0(const std::string& from, std::vector<std::string>& names, int& error);

// The temporaries that this program writes results under, which a walk
// passes over: ".NAME.whichjoin-XXXXXX".
std::string temporary_pattern(const std::string& dir, const std::string& target_base);
bool is_temporary_name(const std::string& base);
// Whether `base` is exactly a temporary of the result named `target_base`.
bool is_temporary_of(const std::string& base, const std::string& target_base);

} // namespace whichjoin
