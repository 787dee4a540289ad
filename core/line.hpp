#pragma once
// A source line and the few bytes that every paragraph rule tests for.

#include <string_view>

namespace join {

// One source line without its line end, exactly the bytes that were read.
// A view: it owns no bytes, and whoever hands one out says how long it stays
// valid (a reader's line lasts until the next call on that reader).
using Line = std::string_view;

inline constexpr char kBlank = ' ';
inline constexpr char kHyphen = '-';
inline constexpr char kCtrlZ = '\x1a';
inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';
inline constexpr std::string_view kLineEnd = "\r\n";

} // namespace join
