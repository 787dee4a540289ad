/*
 * Collects the regular files to convert in a FileList, along with what was met but not taken.
 * gather classifies one given path and hands a folder to walk, which lists each folder through
 * names_in and sorts the entries by type. Both append to the same list, so drop_repeats finds a
 * file reached by two paths only once gather has run for both. The functions on temporary names
 * share one tag, which keeps the pattern for new temporaries and the tests that recognise them in
 * step.
 */
#include "advisor/apply/file_list.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace whichjoin {
namespace {

constexpr std::string_view kTemporaryTag = ".whichjoin-";
constexpr std::size_t kRandomLetters = 6; // mkstemp's XXXXXX

void pass_over(FileList& list, const std::string& path, Why why, const std::string& reason) {
    FileOutcome o;
    o.source = path;
    o.why = why;
    o.reason = reason;
    list.passed_over.push_back(std::move(o));
}

// The names in one folder, sorted; false when it cannot be read.
bool names_in(const std::string& dir, std::vector<std::string>& names, FileList& list) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        pass_over(list, dir, Why::Failed,
                  std::string("cannot read the folder: ") + std::strerror(errno));
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells the two apart, so
    // it is cleared first.
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && !is_temporary_name(name)) names.push_back(name);
    }
    // Saved at once, because closedir may change errno.
    const int error = errno;
    ::closedir(d);
    if (error != 0)
        pass_over(list, dir, Why::Failed,
                  std::string("cannot read the folder: ") + std::strerror(error));
    std::sort(names.begin(), names.end());
    // A folder whose reading broke off part-way still gives true: the names got so far are walked,
    // and the folder is also listed as failed.
    return true;
}

// Every file under `top`: a folder's files first, then its folders, each in
// the order of the names.
void walk(const std::string& top, FileList& list) {
    std::vector<std::string> folders = {top};
    while (!folders.empty()) {
        const std::string dir = std::move(folders.back());
        folders.pop_back();
        std::vector<std::string> names;
        if (!names_in(dir, names, list)) continue;
        const std::string prefix = dir == "/" ? dir : dir + "/";
        std::vector<std::string> inner;
        for (const std::string& name : names) {
            const std::string path = prefix + name;
            struct stat st {};
            // lstat describes a link itself, so a link to a folder is never entered and cannot
            // lead the walk round in a loop.
            if (::lstat(path.c_str(), &st) != 0) {
                pass_over(list, path, Why::Failed, std::strerror(errno));
            } else if (S_ISDIR(st.st_mode)) {
                inner.push_back(path);
            } else if (S_ISREG(st.st_mode)) {
                list.files.push_back(
                    {path, static_cast<std::uint64_t>(st.st_size), st.st_dev, st.st_ino});
            } else {
                pass_over(list, path, Why::NotRegular,
                          S_ISLNK(st.st_mode) ? "a symbolic link: links are not followed in folders"
                                              : "not a regular file");
            }
        }
        // The stack is popped from its back, so the folders go on in reverse: for a and b, b is
        // pushed before a, and a with all its subfolders is done before b.
        folders.insert(folders.end(), inner.rbegin(), inner.rend());
    }
}

} // namespace

std::string temporary_pattern(const std::string& dir, const std::string& target_base) {
    return dir + "." + target_base + std::string(kTemporaryTag) + std::string(kRandomLetters, 'X');
}

bool is_temporary_name(const std::string& base) {
    const std::size_t tail = kTemporaryTag.size() + kRandomLetters;
    // The tag has 11 characters and the tail 17, so the shortest match has 19: the dot, one
    // character of the target's name and the tail, as in ".A.whichjoin-abcdef". The last six
    // characters are not checked here.
    return base.size() > tail + 1 && base[0] == '.' &&
           base.compare(base.size() - tail, kTemporaryTag.size(), kTemporaryTag) == 0;
}

bool is_temporary_of(const std::string& base, const std::string& target_base) {
    const std::string head = "." + target_base + std::string(kTemporaryTag);
    if (base.size() != head.size() + kRandomLetters || base.compare(0, head.size(), head) != 0)
        return false;
    // mkstemp's letters: ASCII letters and digits.
    return std::all_of(
        base.begin() + static_cast<std::ptrdiff_t>(head.size()), base.end(), [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        });
}

void gather(const std::string& given, FileList& list) {
    std::string path = given;
    // walk adds its own slash after the folder; the size test keeps "/" itself from becoming
    // empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat st {};
    // Unlike the walk, stat follows links, so a link that was named itself is taken as the file or
    // folder it leads to.
    if (::stat(path.c_str(), &st) != 0) {
        pass_over(list, given, Why::Failed, std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
        walk(path, list);
    } else if (S_ISREG(st.st_mode)) {
        list.files.push_back({given, static_cast<std::uint64_t>(st.st_size), st.st_dev, st.st_ino});
    } else {
        pass_over(list, given, Why::NotRegular, "not a regular file");
    }
}

void drop_repeats(FileList& list) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    // An inode number is unique only within its device, hence the pair. Hard links to one file
    // share both numbers, so they count as repeats too.
    std::erase_if(list.files, [&seen](const SourceFile& f) {
        return !seen.insert({f.device, f.inode}).second;
    });
}

bool read_names0(const std::string& from, std::vector<std::string>& names, int& error) {
    const int fd = from == "-" ? 0 : ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // Kept across reads, so a name split between two blocks is joined again.
    std::string name;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            if (fd != 0) ::close(fd);
            return false;
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\0') {
                // An empty name is dropped: "a", NUL, NUL, "b" gives just a and b.
                name += buf[i];
            } else if (!name.empty()) {
                names.push_back(std::move(name));
                name.clear();
            }
        }
    }
    // The last name may lack its NUL.
    if (!name.empty()) names.push_back(std::move(name));
    if (fd != 0) ::close(fd);
    return true;
}

} // namespace whichjoin
