// Text from outside the program (an argument, a file name, the system's
// message for an error) on its way into one line of a message or of a
// monitoring line. Each rule below is named for the line it protects; none
// lets the text end the line early or write a line of its own. (A stored
// registry value has its own rule: ShownInReport.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
