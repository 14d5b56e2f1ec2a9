// The release check speaks UTF-16 as char16_t, Windows as wchar_t: the same
// units, so conversion is a copy.
#pragma once

#include <string>
#include <string_view>

#include "framework/wide_string.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline fw::WideString ToWide(std::u16string_view text) { return fw::WideString(text.begin(), text.end()); }
inline std::u16string ToUtf16(fw::WideStringView text) { return std::u16string(text.begin(), text.end()); }
