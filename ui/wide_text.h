// The release check speaks UTF-16 as char16_t, Windows as wchar_t: the same
// units, so conversion is a copy.
#pragma once

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string ToUtf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
