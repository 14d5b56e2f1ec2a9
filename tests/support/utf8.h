// UTF-8 for test output and comparisons: the same encoding the console
// companion writes.
#pragma once

#include <string>

#include "report_text.h"

inline std::string ToUtf8(const std::u16string& text) { return EncodeUtf8(text); }
