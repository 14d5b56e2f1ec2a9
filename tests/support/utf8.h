// UTF-8 for test output and comparisons: the same encoding the console
// companion writes.
#pragma once

#include <string>

#include "text/utf8.h"

inline std::string EncodeUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    char piece[1024];
    while (!text.empty()) out.append(piece, EncodeUtf8Part(text, piece, sizeof piece));
    return out;
}

inline std::string ToUtf8(const std::u16string& text) { return EncodeUtf8(text); }
