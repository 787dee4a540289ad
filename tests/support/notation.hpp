#pragma once
// The notation of the rule tables: "·" is a blank, "¶" is CR LF, " / "
// separates source lines and "(empty)" is a line with no bytes.

#include <string>
#include <vector>

#include "core/join_flags.hpp"
#include "core/line.hpp"
#include "core/piece.hpp"

namespace testing_support {

std::string bytes_of(std::string text);
std::vector<std::string> lines_of(const std::string& table_lines);
// The bytes that the target gets for `piece`.
std::string piece_bytes(const join::Piece& piece);

// The whole target that a rule makes of `lines`, flags clear at the start.
template <class Rule> std::string join_lines(const std::vector<std::string>& lines, Rule rule) {
    join::JoinFlags flags;
    std::string out;
    for (const auto& l : lines)
        out += piece_bytes(rule(join::Line(l), flags));
    return out;
}

} // namespace testing_support
