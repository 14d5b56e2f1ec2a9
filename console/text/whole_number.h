// Whole numbers written as decimal digits alone: no sign, no spaces, no
// fraction, as the command line and registry key names carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The number text spells, from 1 to highest; none for anything else.
std::optional<std::uint32_t> WholeNumber(std::u16string_view text, std::uint32_t highest);
