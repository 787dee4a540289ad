/*
 * Creates a FIFO and keeps it open until close or the destructor; a step that fails throws.
 */
#include "tests/support/fifo_writer.hpp"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

FifoWriter::FifoWriter(const std::string& path) {
    if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path);
    // Close-on-exec keeps programs started later from inheriting this descriptor, which would hold
    // back the end of input after close().
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + path);
}

FifoWriter::~FifoWriter() {
    close();
}

void FifoWriter::write(const std::string& bytes) {
    if (fd_ < 0 || ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write to a FIFO");
}

void FifoWriter::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace testing_support
