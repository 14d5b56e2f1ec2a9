// A stored registry value on its way into one line of the report: no text
// may end the line early or write a line of its own.
#pragma once

#include <string>
#include <string_view>

// Control characters, and the characters that line splitters other than CR
// and LF take as a line end (Python's splitlines, JavaScript's line
// terminators): NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
constexpr bool BreaksReportLine(char16_t c) {
    return c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The stored text as a report line shows it: every character that breaks a
// line becomes U+FFFD, so no stored value can end a line early or write a
// line of its own into the report, wherever the report is pasted and split.
// No installation folder is named with such a character, and the folder
// test still sees the stored text.
std::u16string ShownInReport(std::u16string_view text);
