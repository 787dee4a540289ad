#pragma once
// The two join flags carried from line to line by every paragraph rule.

namespace join {

// Each flag only ever holds "set" or "clear" (1 or 0 where it is stored as a
// number), so a bool says all of it: nothing that a run writes depends on
// how the flags are held.
struct JoinFlags {
    bool glue_this = false; // write the current line without a separator blank
    bool glue_next = false; // write the next line without a separator blank
};

// Start of every line: GlueNext becomes GlueThis and is cleared.
// GlueThis is only ever set here, never cleared.
constexpr void carry_over(JoinFlags& flags) {
    if (flags.glue_next) flags.glue_this = true;
    flags.glue_next = false;
}

// The separator step of every rule: the separator blank goes in front of
// the line's text unless GlueThis is set; either way the line leaves
// GlueThis clear. Returns whether the blank is written.
constexpr bool take_separator(JoinFlags& flags) {
    const bool glue = flags.glue_this;
    flags.glue_this = false;
    return !glue;
}

} // namespace join
