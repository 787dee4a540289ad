#include "text_screen/screen.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
// How long the "^C" of the break key may wait for a terminal that is slow to take it.
constexpr int kLastWordsMs = 40;
constexpr auto kKeyLookInterval = std::chrono::milliseconds(kKeyLookMs);
// The most that one look at the terminal reads ahead.
constexpr int kMostReadAhead = 256 * 1024;

} // namespace

std::unique_ptr<Screen> Screen::open(SourceReader& console_in, const std::string& host_charset,
                                     BreakAction on_break, void* context) {
    const int tty = Terminal::open_descriptor();
    if (tty >= 0 && !Terminal::places_cursor()) {
        ::close(tty);
        return nullptr;
    }
    auto screen = std::unique_ptr<Screen>(
        new Screen(console_in, tty, Terminal::size_of(tty), host_charset, on_break, context));
    screen->take_over();
    return screen;
}

Screen::Screen(SourceReader& console_in, int tty, WindowSize size, const std::string& host_charset,
               BreakAction on_break, void* context)
    : console_in_(console_in), terminal_(tty), charset_(host_charset),
      model_(size.columns, size.rows), host_utf8_(charset_is_utf8(host_charset)),
      on_break_(on_break), break_context_(context) {}

void Screen::take_over() {
    int erase = 0x7f;
    // Before the modes change, so that every way out restores them.
    signals_.install(terminal_.saved());
    if (terminal_.is_open()) {
        terminal_.on_write_wait(during_terminal_wait, this); // the first write may wait
        terminal_.take(signals_.break_is_key());
        erase = terminal_.erase_character();
        output_is_terminal_ = is_controlling_terminal(1);
        input_is_terminal_ = is_controlling_terminal(0);
        mirror_ = std::make_unique<TerminalMirror>(terminal_, charset_);
        mirror_->repaint(model_, model_.columns(), model_.rows());
    }
    decoder_ = std::make_unique<KeyDecoder>(charset_, host_utf8_, erase);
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
    if (!signals_.break_pressed() || breaking_) return;
    breaking_ = true;
    // The "^C" still shows on a terminal that reads; one that does not cannot hold up the end.
    terminal_.stop_waiting(kLastWordsMs);
    on_break_(break_context_, *this);
}

void Screen::during_terminal_wait(void* screen) {
    auto* self = static_cast<Screen*>(screen);
    if (self->signals_.break_is_key()) self->look_for_break_key();
    self->act_on_break();
}

void Screen::look_for_break_key() {
    if (!terminal_.is_open()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_key_look_) return;
    next_key_look_ = now + kKeyLookInterval;
    (void)read_ahead(0);
}

int Screen::read_ahead(int timeout_ms) {
    if (hung_up_) return 0;
    if (ahead_pos_ == ahead_.size()) {
        ahead_.clear();
        ahead_pos_ = 0;
    }
    // All that the terminal holds, in one look: a break key typed behind
    // many keys is found at once, not a bufferful at a time. (The bound is
    // above what a terminal holds; it only keeps an endless paste from
    // keeping the look going.)
    const int break_char = terminal_.break_character();
    int total = 0;
    while (total < kMostReadAhead) {
        char buf[4096];
        const int n = terminal_.read(buf, sizeof buf, total == 0 ? timeout_ms : 0);
        if (n == 0) hung_up_ = true;
        if (n <= 0) return total > 0 ? total : n;
        ahead_.append(buf, static_cast<std::size_t>(n));
        if (break_char >= 0 && std::memchr(buf, break_char, static_cast<std::size_t>(n)))
            signals_.note_break_key();
        total += n;
    }
    return total;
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

void Screen::during_write() {
    act_on_signals();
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
    if (ahead_pos_ < ahead_.size()) return static_cast<unsigned char>(ahead_[ahead_pos_++]);
    if (terminal_.is_open()) {
        for (;;) {
            act_on_signals();
            // The look for the break key may have read keys ahead: they come
            // first, before any wait for more.
            if (ahead_pos_ < ahead_.size()) return static_cast<unsigned char>(ahead_[ahead_pos_++]);
            if (hung_up_) {
                // A hangup ends the typing unfinished: a failed read of the keyboard.
                set_error(EIO);
                ended_input_ = true;
                return std::nullopt;
            }
            // A wait in slices: a signal that lands just before it is still seen in time.
            const int n = read_ahead(waiting_for_sequence ? kEscapeWaitMs : kWaitSliceMs);
            if (n > 0) {
                act_on_signals(); // the break key among the keys just read
                return static_cast<unsigned char>(ahead_[ahead_pos_++]);
            }
            if (n < 0 && waiting_for_sequence && !signals_.break_pressed()) return std::nullopt;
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
        set_error(console_in_.take_error());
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
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Signals during the pause are acted on at once, and a break key that
    // arrives as a key is looked for in slices; the pause keeps its end.
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        const auto slice =
            std::min<Clock::duration>(until - now, std::chrono::milliseconds(kWaitSliceMs));
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
        const timespec step{static_cast<time_t>(ns / 1000000000L),
                            static_cast<long>(ns % 1000000000L)};
        (void)nanosleep(&step, nullptr);
        act_on_signals();
    }
}

} // namespace join
