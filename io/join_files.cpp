/*
 * Selects standard input or a named file as the source, then creates the target from its name and
 * file status; each step leaves its error for take_error().
 */
#include "io/join_files.hpp"

#include <cerrno>
#include <sys/stat.h>

#include "io/target_name.hpp"

namespace join {

JoinFiles::JoinFiles(LineEnds ends) : console_in_(ends), file_in_(ends) {
    console_in_.attach(0);
}

void JoinFiles::open_source(const std::string& name) {
    if (name.empty()) {
        source_ = &console_in_;
        return;
    }
    file_in_.open(name);
    source_ = &file_in_;
    set_error(file_in_.take_error());
}

void JoinFiles::create_target(const std::string& source_name) {
    struct stat source_stat {};
    // Asking the descriptor describes the file actually open, even if its name has moved.
    if (::fstat(source_->descriptor(), &source_stat) != 0) {
        set_error(errno);
        return;
    }
    target_.create(target_name(source_name), source_stat);
    set_error(target_.take_error());
}

} // namespace join
