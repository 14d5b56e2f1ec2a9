// Decides whether what a value query read may be used as a folder path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "system_access.h"

inline constexpr std::size_t kValueBufferUnits = 521;
// The registry is offered one unit less than the buffer holds, so the last
// unit stays zero whatever is read.
inline constexpr std::uint32_t kValueByteLimit = 1040;

using ValueBuffer = std::array<char16_t, kValueBufferUnits>;

// The stored text (up to its first zero unit) when the query succeeded, the
// type is REG_SZ or REG_EXPAND_SZ and the data is empty or carries its own
// terminator within the byte limit; nothing otherwise. Environment references
// are left as written.
std::optional<std::u16string_view> ReadableString(const ValueQuery& query, const ValueBuffer& buffer);
