#pragma once
// The join run of the screen tools, from the command line to the exit code,
// generic over the paragraph rule.

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "command_line.hpp"
#include "fault.hpp"
#include "join_flags.hpp"
#include "line_input.hpp"
#include "screen.hpp"
#include "screen_check_site.hpp"
#include "source_reader.hpp"
#include "target_writer.hpp"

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
    void count_line();
    // Closes both files, shows the banner, pauses and gives the terminal back.
    void finish();

    SourceReader& source() { return *source_; }
    TargetWriter& target() { return target_; }
    std::uint16_t paragraph_limit() const { return limit_; }

    void check(ScreenSite site, int error) {
        if (error != 0) fail(site, error);
    }
    [[noreturn]] void fail(ScreenSite site, int error);

  private:
    std::string read_typed_line();
    void ask_limit();

    ScreenTool tool_;
    SourceReader console_in_{LineEnds::Screen};
    SourceReader file_in_{LineEnds::Screen};
    SourceReader* source_ = &console_in_;
    TargetWriter target_;
    std::unique_ptr<Screen> screen_;
    LineInput line_input_;
    bool input_ended_ = false;
    std::uint16_t limit_ = 0;
    std::uint16_t count_ = 0;
};

template <class Rule> int run_screen(int argc, char** argv, const ScreenTool& tool, Rule rule) {
    ScreenRun run(tool);
    try {
        if (!run.start(argc, argv)) return 0;
        SourceReader& source = run.source();
        TargetWriter& target = run.target();
        const std::uint16_t limit = run.paragraph_limit();
        JoinFlags flags;
        for (;;) {
            const bool end = source.at_end();
            run.check(ScreenSite::EndTest, source.take_error());
            if (end) break;
            run.count_line();
            const Line line = source.read_line();
            run.check(ScreenSite::ReadLine, source.take_error());
            target.write(rule(line, limit, flags));
            run.check(ScreenSite::WritePiece, target.take_error());
        }
        run.finish();
    } catch (const std::bad_alloc&) {
        run.fail(ScreenSite::HoldLine, kOutOfMemory);
    }
    return 0;
}

} // namespace join
