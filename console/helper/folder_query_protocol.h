// What tallisk-check and its helper process say to each other through
// their anonymous pipes. The request carries the paths (never the command
// line, which other users of the machine can read); each answer names the
// request entry it answers, so answers may come in any order. A request
// holds any number of paths: the helper takes what its own caller sends.
//
//   request: "TLQ1", count, then per path: its length in UTF-16 units and
//            the units; little-endian 32-bit numbers, UTF-16LE text
//   answer:  index, attribute bits, Windows error; 12 bytes; or, alone,
//            the index kNoHelperPlaceIndex: every place for a waiting
//            helper was taken (helper_start.h), and nothing was asked
//
// The helper also writes the report file, so that a file server that never
// answers holds up the helper rather than tallisk-check:
//
//   request: "TLW2", the tick count at which the helper's time is up (its
//            deadline, deadline/deadline.h), the file's full path and the
//            report, each text as its length in units and the units
//   answer:  "R" as the helper begins to move its temporary over the file
//            (a rename a file server may finish after the run has ended),
//            then "E" and the Windows error, 0 when the file was replaced
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/windows_paths.h"
#include "system_access.h"

std::string EncodeFolderRequest(const std::vector<std::u16string>& paths);

// The paths of a whole request; none when bytes are not exactly one
// well-formed request of paths no longer than kLongestPathUnits.
std::optional<std::vector<std::u16string>> DecodeFolderRequest(std::string_view bytes);

struct FolderAnswer {
    std::uint32_t index;  // of the path in its request
    AttributeQuery query;
};

inline constexpr std::size_t kFolderAnswerBytes = 12;
inline constexpr std::uint32_t kNoHelperPlaceIndex = 0xFFFFFFFF;
using FolderAnswerBytes = std::array<unsigned char, kFolderAnswerBytes>;

FolderAnswerBytes EncodeFolderAnswer(const FolderAnswer& answer);
FolderAnswer DecodeFolderAnswer(const FolderAnswerBytes& bytes);

struct OutputFileRequest {
    std::uint32_t endTick;  // the tick count at which the helper's time is up
    std::u16string path;    // full
    std::u16string report;
};

std::string EncodeOutputFileRequest(const OutputFileRequest& request);
// None when bytes are not exactly one well-formed request.
std::optional<OutputFileRequest> DecodeOutputFileRequest(std::string_view bytes);

inline constexpr std::string_view kRenameBegunNotice = "R";
inline constexpr std::size_t kOutputFileAnswerBytes = 6;
std::string EncodeOutputFileAnswer(std::uint32_t error);

struct OutputFileAnswer {
    bool renameBegun;                    // the notice came
    std::optional<std::uint32_t> error;  // none unless the whole answer came
};
OutputFileAnswer DecodeOutputFileAnswer(std::string_view bytes);
