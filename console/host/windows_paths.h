// The longest path Windows accepts: 32,767 UTF-16 units, and a buffer for
// one with its terminating zero.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kLongestPathUnits = 32767;
inline constexpr std::uint32_t kLongestPathBufferUnits = kLongestPathUnits + 1;
