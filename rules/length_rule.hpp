#pragma once
// The Length rule: a line shorter than the limit, or one ending in a
// sentence mark, ends its paragraph.

#include <cstdint>

#include "core/join_flags.hpp"
#include "core/line.hpp"
#include "core/piece.hpp"

namespace join {

struct LengthRule {
    std::uint16_t limit = 0; // the ParagraphLimit: a shorter line ends its paragraph

    Piece operator()(Line line, JoinFlags& flags) const;
};

} // namespace join
