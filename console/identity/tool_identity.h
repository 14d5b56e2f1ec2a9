// The console checker's name and version as it reports them.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::u16string_view kToolName = u"tallisk-check";
// Between the program's name and its message.
inline constexpr std::u16string_view kAfterToolName = u": ";

// The version text of the version block ("1.1.0.0").
std::u16string ToolVersion();

// A message from the program: its name, ": " and text.
std::u16string ErrorText(std::u16string_view text);
// The same as a line for standard error, ending in CR LF.
std::u16string ErrorLine(std::u16string_view text);
