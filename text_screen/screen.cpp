#include "text_screen/screen.hpp"

#include <cerrno>
#include <ctime>
#include <termios.h>
#include <unistd.h>

#include "console/locale_charset.hpp"

namespace join {
namespace {

// `fd` is the process's controlling terminal, the one that /dev/tty opens.
// (/dev/tty itself is a device of its own, so the device numbers never match.)
bool is_controlling_terminal(int fd) {
    return isatty(fd) && tcgetsid(fd) == getsid(0);
}

constexpr int kEscapeWaitMs = 30;

} // namespace

std::unique_ptr<Screen> Screen::open(SourceReader& console_in, const std::string& host_charset) {
    const int tty = Terminal::open_descriptor();
    return std::unique_ptr<Screen>(
        new Screen(console_in, tty, Terminal::size_of(tty), host_charset));
}

Screen::Screen(SourceReader& console_in, int tty, WindowSize size, const std::string& host_charset)
    : console_in_(console_in), terminal_(tty), charset_(host_charset),
      model_(size.columns, size.rows) {
    int erase = 0x7f;
    // Before the modes change, so that every way out restores them.
    signals_.install(terminal_.saved());
    if (terminal_.is_open()) {
        terminal_.take();
        erase = terminal_.erase_character();
        output_is_terminal_ = is_controlling_terminal(1);
        input_is_terminal_ = is_controlling_terminal(0);
        mirror_ = std::make_unique<TerminalMirror>(terminal_, charset_);
        mirror_->repaint(model_, model_.columns(), model_.rows());
    }
    decoder_ = std::make_unique<KeyDecoder>(charset_, charset_is_utf8(host_charset), erase);
}

Screen::~Screen() {
    release();
    signals_.uninstall();
}

void Screen::release() {
    if (mirror_) mirror_->sync(model_);
    terminal_.restore();
}

void Screen::act_on_break() {
    if (!signals_.break_pressed()) return;
    model_.write("^C\r\n");
    release();
    _exit(255);
}

void Screen::act_on_noted_signals() {
    act_on_break();
    const bool continued = signals_.take_continued();
    const bool resized = signals_.take_resized();
    if (!mirror_ || !(continued || resized)) return;
    if (continued) terminal_.retake();
    const WindowSize window = terminal_.size();
    mirror_->repaint(model_, window.columns, window.rows);
}

void Screen::before_wait() {
    act_on_signals();
    if (mirror_) mirror_->sync(model_);
}

void Screen::during_wait() {
    act_on_signals();
}

void Screen::after_read() {
    act_on_signals();
    if (mirror_) mirror_->sync_if_due(model_);
}

void Screen::clear() {
    act_on_signals();
    model_.clear();
    if (mirror_) mirror_->sync_if_due(model_);
}

void Screen::move_to(int column, int row) {
    model_.move_to(column, row);
}

void Screen::write(std::string_view cp866) {
    act_on_signals();
    model_.write(cp866);
    if (mirror_) mirror_->sync_if_due(model_);
}

std::optional<unsigned char> Screen::next_byte(bool waiting_for_sequence) {
    if (in_pos_ < in_len_) return static_cast<unsigned char>(in_buf_[in_pos_++]);
    if (terminal_.is_open()) {
        for (;;) {
            act_on_signals();
            // A wait in slices: a signal that lands just before it is still seen in time.
            const int n = terminal_.read(in_buf_, sizeof in_buf_,
                                         waiting_for_sequence ? kEscapeWaitMs : kWaitSliceMs);
            if (n > 0) {
                in_len_ = n;
                in_pos_ = 1;
                return static_cast<unsigned char>(in_buf_[0]);
            }
            if (n == 0) {
                ended_input_ = true;
                return std::nullopt;
            }
            if (waiting_for_sequence && !signals_.break_pressed()) return std::nullopt;
        }
    }
    // Standard input: a sequence follows an Esc only when its next byte says so.
    if (waiting_for_sequence) {
        const int c = console_in_.peek();
        if (c != '[' && c != 'O') return std::nullopt;
    }
    const int c = console_in_.get();
    if (c < 0) {
        // A failed read (a closed standard input among them) is no end of the input.
        key_error_.set_error(console_in_.take_error());
        ended_input_ = true;
        return std::nullopt;
    }
    // Enter as CR LF is one key; the LF must not be left for a source read from here.
    if (c == '\r') console_in_.skip_lf_after_cr();
    return static_cast<unsigned char>(c);
}

Key Screen::read_key() {
    act_on_signals();
    if (mirror_) mirror_->sync(model_);
    for (;;) {
        if (ended_input_) return {Key::Kind::EndOfInput, 0};
        const bool pending = decoder_->escape_pending();
        const auto b = next_byte(pending);
        if (!b) {
            if (pending) return decoder_->escape_alone();
            if (ended_input_) return {Key::Kind::EndOfInput, 0};
            continue;
        }
        if (auto key = decoder_->feed(*b)) return *key;
    }
}

void Screen::pause(int milliseconds) {
    act_on_signals();
    if (mirror_) mirror_->sync(model_);
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }
    // Signals during the pause are acted on at once; the pause keeps its end.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
        act_on_signals();
}

} // namespace join
