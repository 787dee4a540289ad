#include "screen/screen_run.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "answer/answer_token.hpp"
#include "answer/number_digits.hpp"
#include "answer/screen_number.hpp"
#include "console/cp866_texts.hpp"
#include "console/locale_charset.hpp"
#include "io/descriptor_io.hpp"
#include "io/memory_reserve.hpp"
#include "text_screen/screen_signals.hpp"

namespace join {

ScreenRun::ScreenRun(const ScreenTool& tool) : tool_(tool) {}

Key ScreenRun::next_key(ScreenSite site) {
    const Key key = screen_->read_key();
    if (key.kind == Key::Kind::EndOfInput) check(*this, site, screen_->take_error());
    return key;
}

std::string ScreenRun::read_typed_line(ScreenSite site) {
    TypedLine line = line_input_.read([this, site] { return next_key(site); },
                                      [this](std::string_view text) { echo(text); });
    if (line.input_ended) input_ended_ = true;
    return std::move(line.text);
}

void ScreenRun::ask_limit() {
    screen_->write(cp866::kLimitPrompt);
    for (;;) {
        const std::string typed = read_typed_line(ScreenSite::LimitRead);
        TextBytes bytes(typed);
        const AnswerToken token = take_answer_token(bytes);
        if (token.empty()) {
            if (input_ended_) return; // no answer before the end of input: 0
            continue;                 // Enter alone: wait for another line
        }
        const auto value = parse_screen_number(token.text());
        if (!value) fail(ScreenSite::LimitRead, kInvalidNumber);
        limit_ = low_16_bits(*value);
        return;
    }
}

bool ScreenRun::start(int argc, char** argv) {
    std::string source_name = argument_one(argc, argv);
    if (answer_info_request(source_name, tool_.info)) return false;
    // Said once the screen is given back, below it: the screen would cover it.
    ignored_note_ = ignored_names_note(tool_.info, ignored_names(argc, argv));

    // The one look at the locale in the run: the screen shows and reads its
    // characters, and a typed source name goes to the file system in it.
    screen_ = Screen::open(files_.console_in(), locale_charset(), end_by_break, this);
    if (!screen_) refuse_terminal();
    files_.set_read_observer(screen_.get());
    files_.target().set_observer(screen_.get());
    screen_->clear();
    if (tool_.info.asks_limit()) ask_limit(); // on row 1
    screen_->move_to(1, screen_->name_row());
    if (source_name.empty()) {
        screen_->write(cp866::kNamePrompt);
        // Typed as CP866 cells; the file system gets the locale's bytes.
        source_name = screen_->charset().to_local(read_typed_line(ScreenSite::NameRead));
    }

    // The source is opened first, so a source that cannot be opened leaves
    // every file as it was.
    files_.open_source(source_name);
    check(*this, ScreenSite::OpenSource, files_.take_error());
    files_.create_target(source_name);
    check(*this, ScreenSite::CreateTarget, files_.take_error());
    if (source_name.empty() && screen_->input_is_terminal())
        source_.type_with(typed_.emplace(*screen_, line_input_));
    else
        source_.read_from(files_.source());
    return true;
}

void ScreenRun::finish() {
    target().close();
    check(*this, ScreenSite::CloseTarget, target().take_error());
    source().close();
    check(*this, ScreenSite::CloseSource, source().take_error());
    if (!tool_.banner_behind_count) screen_->write(kLineEnd);
    screen_->write(cp866::kBanner);
    screen_->write(kLineEnd);
    screen_->pause(tool_.pause_ms);
    screen_->release();
    tell(ignored_note_);
}

namespace {

// "Runtime error NNN at 0000:XXXX." and CR LF, built in place.
struct ScreenReport {
    char bytes[64];
    std::size_t size;
};

ScreenReport screen_report(int number, ScreenSite site) {
    ScreenReport r{};
    const int n = std::snprintf(r.bytes, sizeof r.bytes, "Runtime error %03d at 0000:%04X.\r\n",
                                number, static_cast<unsigned>(code_offset(site)));
    r.size = static_cast<std::size_t>(n);
    return r;
}

} // namespace

void ScreenRun::fail(ScreenSite site, int error) {
    // Memory may have run out: giving the terminal back must still work.
    release_failure_memory();
    const int number = screen_failure_number(error);
    const ScreenReport report = screen_report(number, site);
    const std::string_view text(report.bytes, report.size);
    if (screen_ && screen_->output_is_terminal()) {
        screen_->model().write(text); // at the cursor, so the model stays true
        screen_->release();
    } else {
        if (screen_)
            screen_->release();
        else
            ScreenSignals::put_terminal_back(); // the screen was still being built
        (void)write_all(1, text.data(), text.size());
    }
    tell(ignored_note_);
    // No file is closed on this path: the target keeps what reached its file.
    _exit(number);
}

// A terminal that cannot place the cursor would show the screen's control
// sequences as litter: the run stops before it sends one, with a plain line
// on standard error and exit status 1 (no failure number is 1).
void ScreenRun::refuse_terminal() {
    const char* term = std::getenv("TERM");
    std::string text =
        std::string(program_invocation_short_name) + ": this terminal (" +
        (term && *term ? "TERM=" + std::string(term) : std::string("TERM not set")) +
        ") cannot place the cursor; a screen tool needs one that can.\n"
        "Run it in such a terminal, or with no terminal at all (setsid -w, see man " +
        program_invocation_short_name + ").\n";
    (void)write_all(2, text.data(), text.size());
    _exit(1);
}

void ScreenRun::end_by_break(void* run, Screen& screen) {
    screen.model().write("^C\r\n");
    screen.release();
    tell(static_cast<ScreenRun*>(run)->ignored_note_);
    _exit(255);
}

void ScreenRun::fail_at_start(const ScreenTool&, ScreenSite site, int error) {
    const int number = screen_failure_number(error);
    const ScreenReport report = screen_report(number, site);
    (void)write_all(1, report.bytes, report.size);
    _exit(number);
}

} // namespace join
