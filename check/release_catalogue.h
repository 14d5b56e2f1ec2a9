// The fixed knowledge about Aspen Plus releases: which ones can be checked,
// the number each is recorded under, and the templates that turn that number
// into the registry key path and the names of the four folder values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ReleaseEntry {
    const char16_t* label;  // null only in the end marker
    std::int32_t code;
};

// Marks the "Check All" list entry; never the code of a release.
inline constexpr std::int32_t CHECK_ALL = -1;

// Read in order up to the first row whose code is CHECK_ALL.
inline constexpr ReleaseEntry ReleaseTable[] = {
    {u"2006.5", 210},
    {u"7.2", 240},
    {u"7.3", 250},
    {u"7.3.2", 260},
    {u"8.0", 270},
    {u"8.2", 280},
    {u"8.4", 300},
    {u"8.6", 320},
    {nullptr, CHECK_ALL},
};

inline constexpr const char16_t* kKeyPathFormat =
    u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS%3d\\Destinations";

inline constexpr std::size_t kValueCount = 4;

// In the order the values are inspected and reported.
inline constexpr std::array<const char16_t*, kValueCount> kValueNameTemplates = {
    u"APRSYS%3d_ENGXEQ",
    u"APRSYS%3d_ENG",
    u"APRSYS%3d_GUI",
    u"ASPENPLUS%3d_GUIFORMS",
};

// value in decimal, with a leading '-' when negative; at least minDigits
// digits, padded with leading zeros.
std::u16string DecimalText(std::int64_t value, int minDigits = 1);

// Replaces the one "%3d" in format with code, as printf would: at least
// three characters, right-aligned, padded with spaces; longer numbers whole.
std::u16string FormatWithCode(std::u16string_view format, std::int32_t code);

inline std::u16string KeyPathFor(std::int32_t code) { return FormatWithCode(kKeyPathFormat, code); }
