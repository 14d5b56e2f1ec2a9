// What tallisk-check and its folder helper process say to each other
// through their anonymous pipes. The request carries the paths (never the
// command line, which other users of the machine can read); each answer
// names the request entry it answers, so answers may come in any order.
//
//   request: "TLQ1", count, then per path: its length in UTF-16 units and
//            the units; little-endian 32-bit numbers, UTF-16LE text
//   answer:  index, attribute bits, Windows error; 12 bytes
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system_access.h"

// Far beyond what a run asks (four values for each known release), and a
// bound on what a helper reads and keeps.
inline constexpr std::uint32_t kMostFolderQueries = 1024;
// The longest path Windows accepts, in UTF-16 units.
inline constexpr std::uint32_t kLongestQueriedPath = 32767;
inline constexpr std::size_t kLargestFolderRequest = 1024 * 1024;

std::string EncodeFolderRequest(const std::vector<std::u16string>& paths);

// The paths of a whole request; none when bytes are not exactly one
// well-formed request within the bounds above.
std::optional<std::vector<std::u16string>> DecodeFolderRequest(std::string_view bytes);

struct FolderAnswer {
    std::uint32_t index;  // of the path in its request
    AttributeQuery query;
};

inline constexpr std::size_t kFolderAnswerBytes = 12;
using FolderAnswerBytes = std::array<unsigned char, kFolderAnswerBytes>;

FolderAnswerBytes EncodeFolderAnswer(const FolderAnswer& answer);
FolderAnswer DecodeFolderAnswer(const FolderAnswerBytes& bytes);
