#include "folder_path.h"

namespace {

constexpr bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Control characters, and the characters that line splitters other than CR
// and LF take as a line end (Python's splitlines, JavaScript's line
// terminators): NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
constexpr bool BreaksReportLine(char16_t c) {
    return c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
}

constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

bool IsFullPath(std::u16string_view text) {
    if (text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == u':' && IsSeparator(text[2])) return true;
    return text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]);
}

std::u16string ShownInReport(std::u16string_view text) {
    std::u16string shown(text);
    for (char16_t& c : shown) {
        if (BreaksReportLine(c)) c = kReplacement;
    }
    return shown;
}
