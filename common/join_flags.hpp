#pragma once
// The two join flags carried from line to line by every paragraph rule.

#include <cstdint>

namespace join {

struct JoinFlags {
    std::uint16_t glue_this = 0; // write the current line without a separator blank
    std::uint16_t glue_next = 0; // write the next line without a separator blank
};

// A flag counts as set only when it holds exactly 1.
constexpr bool is_set(std::uint16_t flag) {
    return flag == 1;
}

// Start of every line: GlueNext becomes GlueThis and is cleared.
// GlueThis is only ever set here, never cleared.
constexpr void carry_over(JoinFlags& flags) {
    if (is_set(flags.glue_next)) flags.glue_this = 1;
    flags.glue_next = 0;
}

// The separator step of every rule: the separator blank goes in front of
// the line's text unless GlueThis is set; either way the line leaves
// GlueThis clear. Returns whether the blank is written.
constexpr bool take_separator(JoinFlags& flags) {
    const bool glue = is_set(flags.glue_this);
    flags.glue_this = 0;
    return !glue;
}

} // namespace join
