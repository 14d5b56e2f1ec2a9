// Joins report blocks into the text shown for a selection of releases, and
// turns report text into the bytes written to a file or pipe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release_check.h"

enum class ReportLayout {
    SingleBlock,        // one release on its own: its block and nothing more
    BlocksWithSpacing,  // Check All and other lists: each block, then an empty line
};

std::u16string ReportText(const std::vector<ReleaseInspection>& inspections, ReportLayout layout);

// Whether any of the releases has a problem line in its block.
bool AnyProblem(const std::vector<ReleaseInspection>& inspections);

// UTF-8 for output. Registry text may hold lone surrogates, which UTF-8
// cannot carry; each becomes U+FFFD, as the system's own conversion does.
std::string EncodeUtf8(std::u16string_view text);

// The same encoding a piece at a time, allocating nothing: encodes from the
// front of text as many whole characters as fit in capacity bytes (at least
// 4), removes them from text and returns the number of bytes written.
std::size_t EncodeUtf8Part(std::u16string_view& text, char* out, std::size_t capacity);

// How many bytes that encoding of text takes.
std::size_t Utf8Size(std::u16string_view text);
