// How the text of a setup value is judged as a folder path, and how it is
// shown in a report line.
#pragma once

#include <string>
#include <string_view>

// Whether text names a folder by a full path: a drive letter, a colon and a
// separator ("C:\..."), or two leading separators (UNC "\\server\share\...",
// and the "\\?\" and "\\.\" forms). A relative text ("Aspen\GUI"), a
// drive-relative one ("C:GUI") or one rooted on the current drive ("\GUI")
// depends on where the process happens to run, so it names no installation
// folder. Windows accepts "/" wherever it accepts "\".
bool IsFullPath(std::u16string_view text);

// Control characters, and the characters that line splitters other than CR
// and LF take as a line end (Python's splitlines, JavaScript's line
// terminators): NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR. None of them
// may reach a line of output from outside text.
constexpr bool BreaksReportLine(char16_t c) {
    return c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The stored text as a report line shows it: every control character
// (below U+0020, and U+007F) and every character a common line splitter
// takes as a line end (U+0085, U+2028, U+2029) becomes U+FFFD, so no stored
// value can end a line early or write a line of its own into the report,
// wherever the report is pasted and split. No installation folder is named
// with such a character, and the folder test still sees the stored text.
std::u16string ShownInReport(std::u16string_view text);
