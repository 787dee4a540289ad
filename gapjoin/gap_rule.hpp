#pragma once
// The Gap rule: an empty source line ends a paragraph.

#include "join_flags.hpp"
#include "line.hpp"
#include "piece.hpp"

namespace join {

Piece gap_rule(Line line, JoinFlags& flags);

} // namespace join
