#pragma once
// The text screen of a run: the model, mirrored onto the terminal when the
// process has one, the keyboard, the break key and the pause. Without a
// terminal the model is kept in memory only and the keys come from
// standard input, through the process's one reader of it.
//
// The screen watches the reads of the source and the writes of the target
// too: before the run waits for the source the terminal is brought up to
// date, and while it waits, and between the target's writes, the break key,
// a window resize and a continue after a stop are acted on, as at every
// screen operation. The break key is the run's to act on: the screen tells
// it through the break action, which ends the process.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/cp866_charset.hpp"
#include "core/error_slot.hpp"
#include "io/read_observer.hpp"
#include "io/source_reader.hpp"
#include "text_screen/key.hpp"
#include "text_screen/key_decoder.hpp"
#include "text_screen/screen_model.hpp"
#include "text_screen/screen_signals.hpp"
#include "text_screen/terminal.hpp"
#include "text_screen/terminal_mirror.hpp"

namespace join {

class Screen final : public ReadObserver, public WriteObserver, private ErrorSlot {
  public:
    // What the run does when the break key has been pressed: it must end
    // the process and never return. The screen has stopped waiting on the
    // terminal for more than a moment by then.
    using BreakAction = void (*)(void* context, Screen& screen);

    // Opens the process's terminal, if it has one, sized as its window, and
    // takes it over, with the signals of a screen. `console_in` is standard
    // input, read through the process's one reader; `host_charset` is the
    // locale's character set (locale_charset()), looked up once by the
    // caller; `on_break` is called with `context` and the screen for the
    // break key. A terminal that cannot place the cursor
    // (Terminal::places_cursor()) is not taken, and no byte goes to it: the
    // result is null, and the run says why and ends.
    static std::unique_ptr<Screen> open(SourceReader& console_in, const std::string& host_charset,
                                        BreakAction on_break, void* context);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    ScreenModel& model() { return model_; }
    // Standard output shows on this same terminal.
    bool output_is_terminal() const { return output_is_terminal_; }
    // Standard input is this same terminal, so the keyboard is its only reader.
    bool input_is_terminal() const { return input_is_terminal_; }
    const Cp866Charset& charset() const { return charset_; }

    // The name dialogue stands on the third-last row, the line count on the last.
    int name_row() const { return model_.rows() >= 3 ? model_.rows() - 2 : 1; }
    int count_row() const { return model_.rows(); }

    void clear();
    void move_to(int column, int row);
    void write(std::string_view cp866);
    // As move_to() and write(), for text without control bytes, stored the
    // quick way (ScreenModel::write_plain).
    void write_at(int column, int row, std::string_view cp866) {
        model_.move_to(column, row); // first, so that a "^C" shows where the text would
        act_on_signals();
        model_.write_plain(cp866);
        if (mirror_) mirror_->sync_if_due(model_);
    }
    // The next key; EndOfInput once the keyboard has no more to give.
    Key read_key();
    // Why the keyboard (standard input, without a terminal) gave no more: 0
    // at its end, else the error number of the failed read.
    using ErrorSlot::take_error;
    void pause(int milliseconds);

    // Brings the terminal up to date and gives it back its modes.
    void release();

    void before_wait() override;
    void during_wait() override;
    void after_read() override;
    void during_write() override;
    // A break key that arrives as a key cuts no wait short.
    bool signals_cut_waits() const override { return !signals_.break_is_key(); }

  private:
    // `tty` is the terminal's descriptor (-1: none), `size` its window's.
    Screen(SourceReader& console_in, int tty, WindowSize size, const std::string& host_charset,
           BreakAction on_break, void* context);
    // The signals, then the terminal's modes and the first paint.
    void take_over();

    // The break key, then a continue (the modes again) or a resize: a repaint.
    void act_on_signals() {
        if (signals_.break_is_key()) look_for_break_key();
        if (signals_.any_noted()) act_on_noted_signals();
    }
    void act_on_noted_signals();
    // If the break key was pressed: the run's break action.
    void act_on_break();
    // While a terminal write waits: the break key only (a repaint would cut
    // into the write).
    static void during_terminal_wait(void* screen);
    // Where the break key arrives as a key: the keys typed so far are read
    // ahead, now and then, to see whether it is among them.
    void look_for_break_key();
    // Reads all the keys that the terminal holds into those read ahead,
    // waiting up to `timeout_ms` for the first; the count, or as
    // Terminal::read when none came. A hangup is kept for the keyboard.
    int read_ahead(int timeout_ms);
    std::optional<unsigned char> next_byte(bool waiting_for_sequence);

    SourceReader& console_in_;
    Terminal terminal_;
    ScreenSignals signals_;
    Cp866Charset charset_;
    ScreenModel model_;
    std::unique_ptr<TerminalMirror> mirror_;
    std::unique_ptr<KeyDecoder> decoder_;
    bool host_utf8_;
    bool output_is_terminal_ = false;
    bool input_is_terminal_ = false;
    bool ended_input_ = false;
    bool hung_up_ = false; // the terminal hung up: the keyboard's next read fails
    bool breaking_ = false;
    BreakAction on_break_;
    void* break_context_;
    std::string ahead_; // keys read ahead, from ahead_pos_ on
    std::size_t ahead_pos_ = 0;
    std::chrono::steady_clock::time_point next_key_look_{};
};

} // namespace join
