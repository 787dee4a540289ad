#pragma once
// Shows the screen model on the terminal with standard VT/ANSI sequences:
// it keeps a copy of what the terminal shows and sends only the cells that
// differ, then places the cursor. No alternate screen: what it shows last stays.
//
// The model keeps its size whatever the window does. A window with fewer
// rows shows the model's bottom rows (the count and the last lines), a
// narrower one its left columns; a larger one shows it at the top left.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp866_charset.hpp"
#include "text_screen/screen_model.hpp"
#include "text_screen/terminal.hpp"

namespace join {

class TerminalMirror {
  public:
    TerminalMirror(Terminal& terminal, const Cp866Charset& charset);

    // Clears the terminal, a window of `columns` by `rows`, and shows the model on it.
    void repaint(const ScreenModel& model, int columns, int rows);
    // Brings the terminal fully up to date.
    void sync(const ScreenModel& model);
    // Updates at most about 30 times a second; the model gets every change.
    // While calls come quickly the clock is looked at only now and then.
    void sync_if_due(const ScreenModel& model);

  private:
    void send(const std::string& bytes);

    Terminal& terminal_;
    const Cp866Charset& charset_;
    std::vector<std::uint8_t> shown_;
    int columns_ = 0; // the part of the model that the window shows
    int rows_ = 0;
    int top_ = 0; // model rows above the window
    std::uint64_t shown_version_ = ~std::uint64_t{0};
    unsigned bells_ = 0;
    std::chrono::steady_clock::time_point last_sync_{};
    std::chrono::steady_clock::time_point last_look_{};
    int stride_ = 1;        // sync_if_due() calls from one reading of the clock to the next
    int calls_to_look_ = 1; // of them still to come
    std::string out_;
};

} // namespace join
