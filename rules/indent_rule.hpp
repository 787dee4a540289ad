#pragma once
// The Indent rule: a line whose first byte is a blank starts a paragraph,
// and the line end is written in front of it.

#include "core/join_flags.hpp"
#include "core/line.hpp"
#include "core/piece.hpp"

namespace join {

Piece indent_rule(Line line, JoinFlags& flags);

} // namespace join
