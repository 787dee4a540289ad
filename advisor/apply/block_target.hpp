#pragma once
// The sink of a conversion: the pieces spelled as the tools spell them
// (put_piece), gathered in a large buffer and written in big blocks, since
// only the bytes must be the tools', not the sizes of the writes. The line
// ends can be LF instead of CR LF, and the text can be recoded to UTF-8.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "advisor/scan/encoding.hpp"
#include "core/error_slot.hpp"
#include "core/piece.hpp"

namespace whichjoin {

// How the target is spelled: the tools' bytes, or UTF-8 and LF.
struct TargetForm {
    bool utf8 = false; // recode the text from its own encoding to UTF-8
    bool lf = false;   // LF line ends instead of CR LF
};

class BlockTarget : private join::ErrorSlot {
  public:
    using ErrorSlot::take_error;

    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    // Writes to the open descriptor `fd`; `text` is the source's encoding.
    BlockTarget(int fd, TargetForm form, Encoding text);

    void write(const join::Piece& piece);
    // Writes out what the buffer holds.
    void flush();
    std::uint64_t written() const { return written_; }

  private:
    void put(std::string_view bytes);
    void put_raw(const char* p, std::size_t n);
    void put_recoded(std::string_view bytes);

    int fd_;
    bool lf_;
    // The UTF-8 of each byte, when the text is recoded; empty otherwise.
    std::unique_ptr<std::array<std::string, 256>> utf8_of_;
    std::unique_ptr<char[]> buf_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace whichjoin
