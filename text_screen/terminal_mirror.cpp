#include "text_screen/terminal_mirror.hpp"

#include <algorithm>

namespace join {
namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(33);
// Reading the clock costs more than showing a short line's count. While the
// calls come faster than one per kQuickCall, the clock is read only at every
// kStride-th of them, which at that pace is under a millisecond apart; once
// they come slower, it is read at every call again.
constexpr int kStride = 32;
constexpr auto kQuickCall = std::chrono::microseconds(30);

void append_move(std::string& out, int column, int row) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

} // namespace

TerminalMirror::TerminalMirror(Terminal& terminal, const Cp866Charset& charset)
    : terminal_(terminal), charset_(charset) {}

void TerminalMirror::send(const std::string& bytes) {
    terminal_.write(bytes);
}

void TerminalMirror::repaint(const ScreenModel& model, int columns, int rows) {
    columns_ = std::clamp(columns, 1, model.columns());
    rows_ = std::clamp(rows, 1, model.rows());
    top_ = model.rows() - rows_;
    shown_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), ' ');
    bells_ = model.bells();
    send("\x1b[0m\x1b[H\x1b[2J");
    shown_version_ = ~std::uint64_t{0};
    sync(model);
}

void TerminalMirror::sync(const ScreenModel& model) {
    last_sync_ = std::chrono::steady_clock::now();
    if (model.version() == shown_version_ && model.bells() == bells_) return;
    out_.clear();
    for (int row = 1; row <= rows_; ++row) {
        const std::size_t base =
            static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_);
        const int model_row = row + top_;
        int first = 0, last = -1;
        for (int col = 0; col < columns_; ++col) {
            if (shown_[base + static_cast<std::size_t>(col)] != model.cell(col + 1, model_row)) {
                if (last < 0) first = col;
                last = col;
            }
        }
        if (last < 0) continue;
        append_move(out_, first + 1, row);
        for (int col = first; col <= last; ++col) {
            const std::uint8_t b = model.cell(col + 1, model_row);
            shown_[base + static_cast<std::size_t>(col)] = b;
            if (b < 0x20)
                out_ += ' '; // control bytes have no glyph here
            else
                out_ += charset_.local(b);
        }
    }
    for (; bells_ != model.bells(); ++bells_)
        out_ += '\a';
    append_move(out_, std::min(model.cursor_column(), columns_),
                std::clamp(model.cursor_row() - top_, 1, rows_));
    shown_version_ = model.version();
    send(out_);
}

void TerminalMirror::sync_if_due(const ScreenModel& model) {
    if (--calls_to_look_ > 0) return;
    const auto now = std::chrono::steady_clock::now();
    stride_ = now - last_look_ < stride_ * kQuickCall ? kStride : 1;
    calls_to_look_ = stride_;
    last_look_ = now;
    if (now - last_sync_ >= kFrameInterval) sync(model);
}

} // namespace join
