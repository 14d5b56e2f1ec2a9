// The console checker's name and version as it reports them.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::u16string_view kToolName = u"tallisk-check";

// The version text of the version block ("1.1.0.0").
std::u16string ToolVersion();

// A line for standard error: the program's name, ": ", text and CR LF.
std::u16string ErrorLine(std::u16string_view text);
