#pragma once
// The Length rule: a line shorter than the limit, or one ending in a
// sentence mark, ends its paragraph.

#include <cstdint>

#include "join_flags.hpp"
#include "line.hpp"
#include "piece.hpp"

namespace join {

Piece length_rule(Line line, std::uint16_t paragraph_limit, JoinFlags& flags);

} // namespace join
