/*
 * Gathers the pieces of a joined text in one buffer and writes it out in blocks of up to
 * kBlockSize. put_piece hands over a piece as strings, and put copies each to the buffer as it is
 * or, when recoding, through a table of one string per byte. No destructor flushes, so the caller
 * must call flush after the last piece and then take the error, as join_file does.
 */
#include "advisor/apply/block_target.hpp"

#include <cstring>

#include "advisor/scan/encoding.hpp"
#include "core/line.hpp"
#include "io/descriptor_io.hpp"

namespace whichjoin {

BlockTarget::BlockTarget(int fd, TargetForm form, Encoding text)
    : fd_(fd), lf_(form.lf), buf_(std::make_unique<char[]>(kBlockSize)) {
    // UTF-8 and ASCII are UTF-8 already: their bytes go out as they are.
    if (!form.utf8 || text == Encoding::Utf8 || text == Encoding::Ascii) return;
    utf8_of_ = std::make_unique<std::array<std::string, 256>>();
    for (unsigned b = 0; b < 256; ++b) {
        auto& out = (*utf8_of_)[b];
        if (b < 0x80) {
            out.assign(1, static_cast<char>(b));
            continue;
        }
        const char byte = static_cast<char>(b);
        out = to_utf8(std::string_view(&byte, 1), text);
    }
}

void BlockTarget::put_raw(const char* p, std::size_t n) {
    // A string may span blocks: with 10 bytes free, 25 go in as 10, a flush and 15. A failed write
    // ends the loop.
    while (n > 0 && !failed()) {
        if (used_ == kBlockSize) flush();
        const std::size_t room = std::min(n, kBlockSize - used_);
        std::memcpy(buf_.get() + used_, p, room);
        used_ += room;
        p += room;
        n -= room;
    }
}

void BlockTarget::put_recoded(std::string_view bytes) {
    const auto& table = *utf8_of_;
    for (const char c : bytes) {
        const std::string& u = table[static_cast<unsigned char>(c)];
        if (kBlockSize - used_ < 4) flush();
        std::memcpy(buf_.get() + used_, u.data(), u.size());
        used_ += u.size();
    }
}

void BlockTarget::put(std::string_view bytes) {
    if (bytes == join::kLineEnd) {
        // A line's text never holds a CR (every reader ends or drops it), so
        // only a line end is spelled CR LF.
        if (lf_) bytes = std::string_view(&join::kLF, 1);
        put_raw(bytes.data(), bytes.size());
    } else if (utf8_of_) {
        put_recoded(bytes);
    } else {
        put_raw(bytes.data(), bytes.size());
    }
}

void BlockTarget::write(const join::Piece& piece) {
    join::put_piece(piece, [this](std::string_view bytes) { put(bytes); });
}

void BlockTarget::flush() {
    // After a failed write no later block goes out, as it would follow a gap in the text.
    if (used_ == 0 || failed()) return;
    set_error(join::write_all(fd_, buf_.get(), used_));
    written_ += used_;
    used_ = 0;
}

} // namespace whichjoin
