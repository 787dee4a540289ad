/*
 * Ties a text-screen model to the terminal: output changes the model first and a mirror then
 * carries it over, while input bytes are decoded into keys. Without a terminal there is no mirror,
 * and keys come from the console reader instead. An interrupt is only noted by its handler;
 * clears, writes, key reads and interrupted source reads call act_on_break, which gives the
 * terminal back and exits. A global pointer lets the read hook, a plain function, find the current
 * screen.
 */
#include "screen.hpp"

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "break_key.hpp"
#include "locale_charset.hpp"

namespace join {
namespace {

Screen* g_screen = nullptr;

// A source read that a signal interrupted: the break key acts right there.
void break_during_read() {
    if (g_screen) g_screen->act_on_break();
}

ScreenModel make_model(const Terminal& t) {
    int columns, rows;
    t.size(columns, rows);
    return ScreenModel(columns, rows);
}

bool same_terminal(int fd, int tty) {
    struct stat a {
    }, b{};
    return isatty(fd) && fstat(fd, &a) == 0 && fstat(tty, &b) == 0 && a.st_rdev == b.st_rdev;
}

constexpr int kEscapeWaitMs = 30;

} // namespace

// The comma expression in the initializer opens the terminal before make_model reads its size;
// while unopened, size() reports 80 by 25.
Screen::Screen(SourceReader& console_in)
    : console_in_(console_in), charset_(locale_charset()),
      model_((terminal_.open(), make_model(terminal_))) {
    const std::string cs = locale_charset();
    int erase = 0x7f;
    if (terminal_.is_open()) {
        terminal_.enter_key_mode();
        erase = terminal_.erase_character();
        output_is_terminal_ = same_terminal(1, terminal_.descriptor());
        mirror_ = std::make_unique<TerminalMirror>(terminal_, charset_);
        mirror_->take_over(model_);
    }
    decoder_ = std::make_unique<KeyDecoder>(charset_, charset_is_utf8(cs), erase);
    g_screen = this;
    install_break_key();
    console_in_.set_interrupt_hook(break_during_read);
}

Screen::~Screen() {
    release();
    g_screen = nullptr;
}

void Screen::release() {
    if (mirror_) mirror_->release(model_);
    terminal_.restore();
}

void Screen::act_on_break() {
    if (!break_pressed()) return;
    model_.write("^C\r\n");
    release();
    // _exit runs no destructors, so the terminal has to be given back before it.
    _exit(255);
}

void Screen::clear() {
    act_on_break();
    model_.clear();
    if (mirror_) mirror_->sync_if_due(model_);
}

void Screen::move_to(int column, int row) {
    model_.move_to(column, row);
}

void Screen::write(std::string_view cp866) {
    act_on_break();
    model_.write(cp866);
    if (mirror_) mirror_->sync_if_due(model_);
}

void Screen::write_at(int column, int row, std::string_view cp866) {
    model_.move_to(column, row); // first, so that a "^C" shows where the text would
    act_on_break();
    model_.write_plain(cp866);
    if (mirror_) mirror_->sync_if_due(model_);
}

// An empty result means the end of input when ended_input_ is set; otherwise nothing that
// continues a pending Esc has arrived.
std::optional<unsigned char> Screen::next_byte(bool waiting_for_sequence) {
    if (in_pos_ < in_len_) return static_cast<unsigned char>(in_buf_[in_pos_++]);
    if (terminal_.is_open()) {
        for (;;) {
            act_on_break();
            const int n =
                terminal_.read(in_buf_, sizeof in_buf_, waiting_for_sequence ? kEscapeWaitMs : -1);
            if (n > 0) {
                in_len_ = n;
                // One read may bring several bytes: the first is returned now and the rest wait
                // from index 1.
                in_pos_ = 1;
                return static_cast<unsigned char>(in_buf_[0]);
            }
            if (n == 0) {
                ended_input_ = true;
                return std::nullopt;
            }
            // After a timeout the Esc stands alone; with a break noted, the loop goes round so
            // that act_on_break runs.
            if (waiting_for_sequence && !break_pressed()) return std::nullopt;
        }
    }
    // Standard input: a sequence follows an Esc only when its next byte says so.
    if (waiting_for_sequence) {
        const int c = console_in_.peek();
        if (c != '[' && c != 'O') return std::nullopt;
    }
    const int c = console_in_.get();
    if (c < 0) {
        ended_input_ = true;
        return std::nullopt;
    }
    // Enter as CR LF is one key; the LF must not be left for a source read from here.
    if (c == '\r') console_in_.skip_lf_after_cr();
    return static_cast<unsigned char>(c);
}

Key Screen::read_key() {
    act_on_break();
    if (mirror_) mirror_->sync(model_);
    for (;;) {
        if (ended_input_) return {Key::Kind::EndOfInput, 0};
        const bool pending = decoder_->escape_pending();
        const auto b = next_byte(pending);
        if (!b) {
            // Tested before ended_input_, so an Esc typed just before the end of input is still
            // delivered; the next call reports the end.
            if (pending) return decoder_->escape_alone();
            if (ended_input_) return {Key::Kind::EndOfInput, 0};
            continue;
        }
        if (auto key = decoder_->feed(*b)) return *key;
    }
}

void Screen::pause(int milliseconds) {
    if (mirror_) mirror_->sync(model_);
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep stores the unslept time back in ts, so an interrupted pause resumes with what is
    // left.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

} // namespace join
