#pragma once
// What a program is: its name, the rule it joins by and the run it makes.
// Whether it asks for the ParagraphLimit and whether it draws a screen
// follow from those two.

namespace join {

enum class RuleKind { Length, Gap, Indent };
enum class RunKind { LineConsole, Screen };

struct ToolInfo {
    const char* name;      // the program's file name
    const char* rule_text; // one sentence: how the tool tells a paragraph
    RuleKind rule;
    RunKind run;

    // Only the Length rule has a limit to ask for.
    constexpr bool asks_limit() const { return rule == RuleKind::Length; }
    constexpr bool text_screen() const { return run == RunKind::Screen; }
};

} // namespace join
