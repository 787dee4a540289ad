#pragma once
// The particles that Russian writes with a hyphen: -то, -либо, -нибудь, -ка
// and -таки after a word, кое- before one; in UTF-8, in small letters. The
// word index keeps the words that end or begin like one, and the judge
// doubts a join of which a half is one.

#include <array>
#include <string_view>

namespace whichjoin {

inline constexpr std::array<std::string_view, 5> kParticleSuffixes = {"то", "либо", "нибудь", "ка",
                                                                      "таки"};
inline constexpr std::string_view kParticlePrefix = "кое";

} // namespace whichjoin
