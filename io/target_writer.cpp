#include "io/target_writer.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "io/descriptor_io.hpp"
#include "io/fault.hpp"
#include "io/share_lock.hpp"

namespace join {

void TargetWriter::create(const std::string& name, const struct stat& source) {
    // Opened without truncation first, so that a name that leads back to the
    // source (a "~" name, a hard or symbolic link) or a file that another run
    // holds is refused before any byte changes. Opening never waits: a FIFO
    // with no reader fails at once (ENXIO) instead of hanging.
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        set_error(classify_open_error(errno, name));
        return;
    }
    const int error = prepare(fd, source);
    if (error != 0) {
        ::close(fd);
        set_error(error);
        return;
    }
    fd_ = fd;
    used_ = 0;
}

int TargetWriter::prepare(int fd, const struct stat& source) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (st.st_dev == source.st_dev && st.st_ino == source.st_ino) return EACCES;
    if (const int e = take_share_lock(fd, ShareLock::Write)) return e;
    // A FIFO stays not blocking: a write that its reader does not take waits
    // in slices (write_all's watch). Every other file blocks as usual once open.
    // (A write of one 128-byte block to a FIFO is whole or not at all.)
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return errno;
    if (!S_ISFIFO(st.st_mode) && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
    if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd, 0) != 0) return errno;
    return 0;
}

// One block, as one write where the file takes it whole. An interrupted or
// waiting write tells the observer before it goes on; so does every block.
void TargetWriter::flush_block(std::size_t n) {
    if (n == 0) return;
    const WriteWatch watch{&watch_slice, &watch_waited, this};
    if (const int e = write_all(fd_, buf_.data(), n, observer_ ? &watch : nullptr)) set_error(e);
    used_ = 0;
    if (observer_) observer_->during_write();
}

void TargetWriter::put(const char* p, std::size_t n) {
    while (n > 0 && !failed()) {
        const std::size_t room = buf_.size() - used_;
        const std::size_t take = n < room ? n : room;
        std::memcpy(buf_.data() + used_, p, take);
        used_ += take;
        p += take;
        n -= take;
        if (used_ == buf_.size()) flush_block(used_);
    }
}

void TargetWriter::write(std::string_view bytes) {
    put(bytes.data(), bytes.size());
}

void TargetWriter::write(const Piece& piece) {
    put_piece(piece, [this](std::string_view bytes) { put(bytes.data(), bytes.size()); });
}

void TargetWriter::close() {
    flush_block(used_);
    if (failed()) return;
    if (::close(fd_) != 0) set_error(errno);
    fd_ = -1;
}

} // namespace join
