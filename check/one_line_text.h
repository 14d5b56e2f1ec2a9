// Text from outside the program (a stored registry value, an argument, a
// file name, the system's message for an error) on its way into one line of
// output. Each rule below is named for the line it protects; none lets the
// text end the line early or write a line of its own.
#pragma once

#include <cstddef>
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

// The text in double quotes for an error line: each character that breaks a
// line shows as '?' (it could also drive a terminal); text longer than
// maxUnits is cut there, never inside a surrogate pair, and marked "...".
std::u16string QuotedArgument(std::u16string_view text, std::size_t maxUnits = std::u16string_view::npos);

// The status text of a monitoring line, which comes before its performance
// data: a '|' in it would pass for their start, so it becomes '/'.
std::u16string NagiosStatusText(std::u16string text);

// The system's message for an error on one line: the line break it ends in
// taken off, and any inside it (some messages hold several lines) and other
// control characters made spaces.
std::u16string SystemMessageLine(std::u16string message);
