#pragma once
// A streaming line reader with the line semantics of either tool family
// (the same as join::SourceReader), whose memory stays bounded whatever the
// length of a line: of a line longer than it keeps, the middle is left out,
// and only the counts tell what was there. The rules behave on the kept form
// exactly as on the whole line, since they look at the leading blanks, the
// first and last two bytes and whether the trimmed length reaches 65535.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/buffer_sizes.hpp"
#include "core/line.hpp"
#include "core/line_ends.hpp"
#include "core/read_cursor.hpp"

namespace whichjoin {

struct ScannedLine {
    join::Line line;                  // the bytes the rules are given
    std::uint64_t length = 0;         // the whole line's length in bytes
    std::uint64_t leading_blanks = 0; // blanks at its start (0x20 only)
    std::uint64_t omitted = 0;        // bytes of the middle left out of `line`
    std::uint64_t number = 0;         // 1 for the first line
};

// Sees every block of bytes as it is read, before any line is cut from it,
// and may end the reading there (a NUL byte: the input is no text).
class BlockObserver {
  public:
    // False ends the input after this block.
    virtual bool block(const char* bytes, std::size_t size) = 0;

  protected:
    ~BlockObserver() = default;
};

class LineScanner {
  public:
    // Lines of up to `keep` bytes are handed out whole.
    static constexpr std::size_t kKeep = 1u << 20;

    explicit LineScanner(join::LineEnds ends, std::size_t keep = kKeep,
                         std::size_t buffer_size = join::kInputBufferSize);
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    // Reads from an open descriptor, which stays the caller's.
    void attach(int fd) { fd_ = fd; }
    void set_observer(BlockObserver* observer) { observer_ = observer; }

    // The first block of the input, looked at before any line is cut: as
    // many reads as it takes to fill the buffer or reach the end, so a pipe
    // shows the same first block as a file. The lines then begin with it.
    std::string_view first_block();
    // The line ends to cut at; set before the first line.
    void set_ends(join::LineEnds ends) { ends_ = ends; }

    // The next line, or false at the end of the input (no byte left, or a
    // Ctrl-Z where the tools stop). The view stays valid until the next call.
    bool next(ScannedLine& out);

    // The errno of a failed read, 0 when none failed.
    int error() const { return error_; }
    // The offset of the Ctrl-Z that ended the input, or -1.
    std::int64_t ctrl_z_offset() const { return ctrl_z_offset_; }
    // After the input ended at a Ctrl-Z: reads on to the end of the block it
    // lies in, for the observer only, so it sees what it sees of a file,
    // which is read in whole blocks.
    void read_to_block_end();

  private:
    bool fill();
    // One read to `to`, EINTR retried; 0 at the end of the input or on a failure.
    std::size_t read_some(char* to, std::size_t want);
    bool ensure_byte() {
        return cursor_.ensure_byte([this] { return fill(); });
    }
    void begin_line();
    void add(const char* from, const char* to);
    void finish(ScannedLine& out);

    join::LineEnds ends_;
    std::size_t keep_;
    std::size_t blank_keep_;
    join::ReadCursor cursor_;
    std::uint64_t consumed_ = 0; // bytes of the blocks before the current one
    int fd_ = -1;
    bool eof_ = false;
    int error_ = 0;
    std::int64_t ctrl_z_offset_ = -1;
    BlockObserver* observer_ = nullptr;
    std::uint64_t lines_ = 0;

    // The line being put together when it does not lie whole in the buffer.
    std::string store_;
    std::uint64_t length_ = 0;
    std::uint64_t blanks_ = 0;
    bool in_blanks_ = true;
    std::size_t stored_blanks_ = 0;
    std::uint64_t beyond_ = 0; // trimmed bytes past what the store keeps
    char tail_[2] = {0, 0};    // the last two of those
};

} // namespace whichjoin
