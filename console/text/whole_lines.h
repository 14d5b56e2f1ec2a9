// Long text cut to a size at a line's end, for a reader that keeps only so
// much of it (the Event Log's insertion strings).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// text whole when it takes at most maxUnits UTF-16 units; otherwise its
// first lines (each with its line end) that fit with a last line saying how
// many were left out: "(12 more lines left out)" and CR LF; only that line
// when not even the first line fits, and nothing when not even it does. A
// last line without a line end counts as a line.
std::u16string WholeLinesWithin(std::u16string_view text, std::size_t maxUnits);
