// Just the text the string rule reads from a value, for the tests and the
// benchmark that compare it.
#pragma once

#include <optional>
#include <string_view>

#include "readable_string.h"

inline std::optional<std::u16string_view> ReadableString(const ValueQuery& query, const ValueBuffer& buffer) {
    return ReadString(query, buffer).text;
}
