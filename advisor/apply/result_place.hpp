#pragma once
// Where the result of a source goes: beside it under the tools' name
// (BOOK.TXT gives BOOK.TX~), or under an output folder, in the folders of
// the source's path from the current folder (from / for a source outside it).

#include <string>

namespace whichjoin {

std::string result_path(const std::string& source, const std::string& output,
                        const std::string& current_folder);

// The folder part of a path ("" for a bare name) and the name in it.
std::string folder_of(const std::string& path);
std::string base_of(const std::string& path);

// Makes the folder and those above it; 0 or the errno value.
int make_folders(const std::string& folder);

} // namespace whichjoin
