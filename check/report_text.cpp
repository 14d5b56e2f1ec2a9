#include "report_text.h"

std::u16string ReportText(const std::vector<ReleaseInspection>& inspections, ReportLayout layout) {
    std::u16string text;
    for (const ReleaseInspection& inspection : inspections) {
        text.append(FormatReport(inspection));
        if (layout == ReportLayout::BlocksWithSpacing) text.append(u"\r\n");
    }
    return text;
}

bool AnyProblem(const std::vector<ReleaseInspection>& inspections) {
    for (const ReleaseInspection& inspection : inspections) {
        if (inspection.HasProblem()) return true;
    }
    return false;
}

namespace {

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t kReplacement = 0xFFFD;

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

}  // namespace

std::size_t EncodeUtf8Part(std::u16string_view& text, char* out, std::size_t capacity) {
    constexpr std::size_t kLongest = 4;
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size() && capacity - used >= kLongest) {
        char32_t c = text[i++];
        if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacement;
        }
        used += PutUtf8(out + used, c);
    }
    text.remove_prefix(i);
    return used;
}

std::size_t Utf8Size(std::u16string_view text) {
    char piece[64];
    std::size_t size = 0;
    while (!text.empty()) size += EncodeUtf8Part(text, piece, sizeof piece);
    return size;
}

