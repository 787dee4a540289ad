#include "screen_run.hpp"

#include <cstdio>
#include <unistd.h>

#include "cp866_texts.hpp"
#include "number_digits.hpp"
#include "screen_number.hpp"

namespace join {

ScreenRun::ScreenRun(const ScreenTool& tool) : tool_(tool) {}

std::string ScreenRun::read_typed_line() {
    return line_input_.read(
        [this] {
            const Key key = screen_->read_key();
            if (key.kind == Key::Kind::EndOfInput) input_ended_ = true;
            return key;
        },
        [this](std::string_view echo) { screen_->write(echo); });
}

void ScreenRun::ask_limit() {
    screen_->write(cp866::kLimitPrompt);
    for (;;) {
        const std::string typed = read_typed_line();
        std::size_t p = 0;
        while (p < typed.size() && static_cast<unsigned char>(typed[p]) <= 0x20)
            ++p;
        if (p == typed.size()) {
            if (input_ended_) return; // no answer before the end of input: 0
            continue;                 // Enter alone: wait for another line
        }
        std::size_t end = p;
        while (end < typed.size() && end - p < 32 && static_cast<unsigned char>(typed[end]) > 0x20)
            ++end;
        const auto value = parse_screen_number(std::string_view(typed).substr(p, end - p));
        if (!value) fail(ScreenSite::LimitRead, kInvalidNumber);
        limit_ = low_16_bits(*value);
        return;
    }
}

bool ScreenRun::start(int argc, char** argv) {
    std::string source_name = argument_one(argc, argv);
    if (answer_info_request(source_name, tool_.info)) return false;

    screen_ = std::make_unique<Screen>(files_.console_in());
    screen_->clear();
    if (tool_.info.asks_limit) ask_limit(); // on row 1
    screen_->move_to(1, screen_->name_row());
    if (source_name.empty()) {
        screen_->write(cp866::kNamePrompt);
        // Typed as CP866 cells; the file system gets the locale's bytes.
        source_name = screen_->charset().to_local(read_typed_line());
    }

    // The source is opened first, so a source that cannot be opened leaves
    // every file as it was.
    check(ScreenSite::OpenSource, files_.open_source(source_name));
    check(ScreenSite::CreateTarget, files_.create_target(source_name));
    return true;
}

void ScreenRun::finish() {
    target().close();
    check(ScreenSite::CloseTarget, target().take_error());
    source().close();
    check(ScreenSite::CloseSource, source().take_error());
    if (!tool_.banner_behind_count) screen_->write(kLineEnd);
    screen_->write(cp866::kBanner);
    screen_->write(kLineEnd);
    screen_->pause(tool_.pause_ms);
    screen_->release();
}

void ScreenRun::fail(ScreenSite site, int error) {
    const int number = screen_failure_number(error);
    char report[64];
    const int n = std::snprintf(report, sizeof report, "Runtime error %03d at 0000:%04X.\r\n",
                                number, static_cast<unsigned>(code_offset(site)));
    const std::string_view text(report, static_cast<std::size_t>(n));
    if (screen_ && screen_->output_is_terminal()) {
        screen_->model().write(text); // at the cursor, so the model stays true
        screen_->release();
    } else {
        if (screen_) screen_->release();
        (void)write_all(1, text.data(), text.size());
    }
    // No file is closed on this path: the target keeps what reached its file.
    _exit(number);
}

} // namespace join
