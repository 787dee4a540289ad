#pragma once
// What a program is: its name, the rule it joins by and the run it makes.
// Whether it asks for the ParagraphLimit and whether it draws a screen
// follow from those two. The entries themselves are the catalogue's
// (core/tool_catalogue.hpp, made from tools/catalogue.txt).

namespace join {

enum class RuleKind { Length, Gap, Indent };
enum class RunKind { LineConsole, Screen };

struct ToolInfo {
    const char* name;      // the program's file name, and the name it reports under
    const char* rule_text; // one sentence: how the tool tells a paragraph
    RuleKind rule;
    RunKind run;
    // The screen's closing: the pause before the exit, and the banner
    // written behind the line count, with no line end in front of it.
    int pause_ms = 0;
    bool banner_behind_count = false;

    // Only the Length rule has a limit to ask for.
    constexpr bool asks_limit() const { return rule == RuleKind::Length; }
    constexpr bool text_screen() const { return run == RunKind::Screen; }
};

// A rule by name, with the words that whichjoin's report says it in (null
// where the words take the limit).
struct RuleInfo {
    RuleKind kind;
    const char* name;
    const char* words;
};

// The advisor, whichjoin: a program that runs no rule of its own.
struct AdvisorInfo {
    const char* name;
};

} // namespace join
