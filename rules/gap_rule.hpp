#pragma once
// The Gap rule: an empty source line ends a paragraph.

#include "core/join_flags.hpp"
#include "core/line.hpp"
#include "core/piece.hpp"

namespace join {

Piece gap_rule(Line line, JoinFlags& flags);

} // namespace join
