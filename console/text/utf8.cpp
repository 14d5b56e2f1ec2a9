/*
 * Turns UTF-16 into UTF-8 a piece at a time, and measures or cuts text by its encoded size. One
 * encoder serves all of it: the size comes from encoding into a scratch buffer, and the cut from
 * measuring one character after another, so size, cut and written bytes agree on lone surrogates
 * too.
 */
#include "text/utf8.h"

#include <string>

#include "utf16_units.h"

namespace {

// Writes c at out, which has room for 4 bytes; returns the bytes written.
std::size_t PutUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        // U+20AC, for example, becomes 0xE2 0x82 0xAC.
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The units of the character at the front of text: 2 for a surrogate pair,
// else 1 (a lone surrogate is one character, written as U+FFFD).
std::size_t FrontUnits(std::u16string_view text) {
    return text.size() > 1 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1]) ? 2 : 1;
}

}  // namespace

std::size_t EncodeUtf8Part(std::u16string_view& text, char* out, std::size_t capacity) {
    constexpr std::size_t kLongest = 4;
    std::size_t used = 0;
    std::size_t i = 0;
    // Stops once fewer than 4 bytes are free, even if the next character is shorter. With a
    // capacity below 4 nothing would be taken, and a caller looping until text is empty would
    // never finish.
    while (i < text.size() && capacity - used >= kLongest) {
        char32_t c = text[i];
        if (FrontUnits(text.substr(i)) == 2) {
            // For the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i += 2;
        } else {
            if (IsSurrogate(c)) c = kReplacementCharacter;
            ++i;
        }
        used += PutUtf8(out + used, c);
    }
    text.remove_prefix(i);
    return used;
}

std::size_t Utf8Size(std::u16string_view text) {
    // The size is free to choose from 4 up, since the loop encodes piece after piece.
    char piece[64];
    std::size_t size = 0;
    while (!text.empty()) size += EncodeUtf8Part(text, piece, sizeof piece);
    return size;
}

std::u16string_view Utf8Front(std::u16string_view text, std::size_t maxBytes) {
    std::size_t units = 0;
    std::size_t bytes = 0;
    while (units < text.size()) {
        const std::size_t length = FrontUnits(text.substr(units));
        bytes += Utf8Size(text.substr(units, length));
        // Tested before units grows, so the character that goes over is left out: sizes 2 and 3
        // within 4 bytes keep only the first.
        if (bytes > maxBytes) break;
        units += length;
    }
    return text.substr(0, units);
}

void AppendUtf8Within(std::u16string& out, std::u16string_view text, std::size_t maxBytes) {
    if (Utf8Size(text) <= maxBytes) {
        out.append(text);
        return;
    }
    constexpr std::u16string_view kCut = u"...";
    // The dots count towards maxBytes: of 10 bytes, 7 are left for text. Below 3 the unsigned
    // subtraction would wrap and let the whole text through.
    out.append(Utf8Front(text, maxBytes - kCut.size())).append(kCut);
}
