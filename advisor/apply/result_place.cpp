/*
 * Works out the path of a result from the source's path by text alone, and makes the folders it
 * needs. folder_of keeps the final slash, so folder_of and base_of put together give the path
 * back.
 */
#include "advisor/apply/result_place.hpp"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "io/target_name.hpp"

namespace whichjoin {

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) {
    return path.substr(folder_of(path).size());
}

std::string result_path(const std::string& source, const std::string& output,
                        const std::string& current_folder) {
    // The tools' name of the whole path: its own bytes say what its last character is.
    std::string beside = join::target_name(source);
    if (output.empty()) return beside;
    namespace fs = std::filesystem;
    // An absolute source replaces current_folder in this join, so both kinds of path end up whole.
    const fs::path whole = (fs::path(current_folder) / fs::path(source)).lexically_normal();
    fs::path relative = whole.lexically_relative(current_folder);
    // Leading ".." parts would climb out of the output folder. From /home/u, "../b/x.txt" is
    // /home/b/x.txt, and its result goes to home/b/ under the output.
    if (relative.empty() || *relative.begin() == "..") relative = whole.relative_path();
    std::string folder = output;
    if (folder.back() != '/') folder += '/';
    const std::string within = relative.parent_path().string();
    if (!within.empty() && within != ".") folder += within + "/";
    return folder + base_of(beside);
}

int make_folders(const std::string& folder) {
    if (folder.empty()) return 0;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? error.value() : 0;
}

} // namespace whichjoin
