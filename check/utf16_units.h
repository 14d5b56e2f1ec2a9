// What a UTF-16 unit is, for every rule that must not split a character or
// pass on half of one: the one home of the surrogate ranges and of the
// character that stands in for what cannot be shown.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Whether the unit at i is a surrogate without its other half: a character
// no UTF-8 or I-JSON text can carry, shown as U+FFFD wherever text is written.
constexpr bool IsLoneSurrogateAt(std::u16string_view text, std::size_t i) {
    if (IsHighSurrogate(text[i])) return i + 1 == text.size() || !IsLowSurrogate(text[i + 1]);
    if (IsLowSurrogate(text[i])) return i == 0 || !IsHighSurrogate(text[i - 1]);
    return false;
}

constexpr bool HasLoneSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLoneSurrogateAt(text, i)) return true;
    }
    return false;
}
