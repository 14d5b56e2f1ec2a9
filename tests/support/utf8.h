// UTF-16 to UTF-8 for test output and comparisons.
#pragma once

#include <string>

std::string ToUtf8(const std::u16string& text);
