#pragma once
// The program's own file name, without its directory: what the exception
// report and the messages about the running program name (a copy under
// another name speaks under that name). Found once, at start, so that a
// failure path makes no system call; the catalogue name where the
// executable cannot be found (no /proc).

#include <climits>
#include <string_view>
#include <unistd.h>

namespace join {

class ProgramName {
  public:
    static void find(std::string_view fallback) {
        const ssize_t n = ::readlink("/proc/self/exe", path_, sizeof path_);
        if (n <= 0) {
            name_ = fallback;
            return;
        }
        const std::string_view full(path_, static_cast<std::size_t>(n));
        const auto slash = full.find_last_of('/');
        name_ = slash == std::string_view::npos ? full : full.substr(slash + 1);
    }
    static std::string_view get() { return name_; }

  private:
    static inline char path_[PATH_MAX] = {};
    static inline std::string_view name_;
};

} // namespace join
