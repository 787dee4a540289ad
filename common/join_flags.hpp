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

} // namespace join
