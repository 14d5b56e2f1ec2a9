// Every line the programs write as report or message text ends so: CR LF,
// as Windows text does. (The monitoring forms end theirs in LF alone, as
// their readers expect; they say so where they write it.)
#pragma once

#include <string_view>

inline constexpr std::u16string_view kLineEnd = u"\r\n";
// The same, for text kept as 8-bit ASCII until it is written.
inline constexpr std::string_view kAsciiLineEnd = "\r\n";
