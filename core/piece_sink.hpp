#pragma once
// Where the join loop puts the pieces: the target file of a tool, or any
// other consumer of a rule's decisions (the advisor counts them).

#include <concepts>

#include "core/piece.hpp"

namespace join {

// A piece sink takes each piece in the order the rule yields them. The
// piece's text is valid only during the call.
template <class Sink>
concept PieceSink = requires(Sink& sink, const Piece& piece) {
    sink.write(piece);
};

} // namespace join
