#pragma once
#include <cstddef>

namespace join {

// The source is read in read() calls of up to this many bytes.
inline constexpr std::size_t kInputBufferSize = 63000;
// The target reaches its file in blocks of this size and a shorter last one.
inline constexpr std::size_t kTargetBufferSize = 128;

} // namespace join
