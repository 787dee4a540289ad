#pragma once
// The join run of the screen tools, from the command line to the exit code,
// with the rule that the tool description names.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/command_line.hpp"
#include "core/join_loop.hpp"
#include "core/tool_info.hpp"
#include "io/join_files.hpp"
#include "io/run_tool.hpp"
#include "rules/rule_kind.hpp"
#include "screen/line_count_digits.hpp"
#include "screen/screen_check_site.hpp"
#include "screen/screen_source.hpp"
#include "screen/typed_source.hpp"
#include "text_screen/line_input.hpp"
#include "text_screen/screen.hpp"

namespace join {

struct ScreenTool {
    ToolInfo info;
    int pause_ms = 700;               // the pause before the exit
    bool banner_behind_count = false; // no line end in front of the banner
};

class ScreenRun {
  public:
    explicit ScreenRun(const ScreenTool& tool);

    // Takes over the screen, holds the dialogue and opens both files.
    // False when argument 1 asked for --help or --version, which has been answered.
    bool start(int argc, char** argv);
    // The next source line's number, shown at column 1 of the count row.
    void before_line() {
        count_.advance(); // an unsigned 16-bit count: on from 0 after 65535
        screen_->write_at(1, screen_->count_row(), count_.text());
    }
    // Closes both files, shows the banner, pauses and gives the terminal back.
    void finish();

    using Site = ScreenSite;
    ScreenSource& source() { return source_; }
    TargetWriter& target() { return files_.target(); }
    std::uint16_t paragraph_limit() const { return limit_; }

    [[noreturn]] void fail(ScreenSite site, int error);
    // The failure path before the screen exists.
    [[noreturn]] static void fail_at_start(const ScreenTool& tool, ScreenSite site, int error);

  private:
    // A typed line; a failed key read is checked at `site`.
    std::string read_typed_line(ScreenSite site);
    // The next key; a failed read of the keyboard is checked at `site`.
    Key next_key(ScreenSite site);
    void echo(std::string_view text) { screen_->write(text); }
    // The break key: "^C" and a line end, the terminal given back, exit code 255.
    [[noreturn]] static void end_by_break(void* run, Screen& screen);
    // A terminal that cannot place the cursor: one line on standard error, exit 1.
    [[noreturn]] static void refuse_terminal();

    void ask_limit();

    ScreenTool tool_;
    JoinFiles files_{LineEnds::Screen};
    ScreenSource source_;
    std::unique_ptr<Screen> screen_;
    LineInput line_input_;
    std::optional<TypedSource> typed_;
    std::string ignored_note_; // for standard error, once the screen is given back
    bool input_ended_ = false; // a typed line has ended with the keyboard's input
    std::uint16_t limit_ = 0;
    LineCountDigits count_;
};

// Runs the whole tool, to its exit.
inline void run_screen(int argc, char** argv, const ScreenTool& tool) {
    run_tool<ScreenRun>(argc, argv, tool, [&tool](std::uint16_t limit, const auto& use) {
        with_rule(tool.info.rule, limit, use);
    });
}

} // namespace join
