#include "io/join_files.hpp"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

#include "io/target_name.hpp"

namespace join {

JoinFiles::JoinFiles(LineEnds ends) : console_in_(ends), file_in_(ends) {
    // A closed pipe or a file-size limit must fail the write, not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    console_in_.attach(0);
}

int JoinFiles::open_source(const std::string& name) {
    if (name.empty()) {
        source_ = &console_in_;
        return 0;
    }
    file_in_.open(name);
    source_ = &file_in_;
    return file_in_.take_error();
}

int JoinFiles::create_target(const std::string& source_name) {
    struct stat source_stat {};
    if (::fstat(source_->descriptor(), &source_stat) != 0) return errno;
    target_.create(target_name(source_name), source_stat);
    return target_.take_error();
}

} // namespace join
