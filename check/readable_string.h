// Decides whether what a value query read may be used as a folder path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "system_access.h"
#include "value_detail.h"

inline constexpr std::size_t kValueBufferUnits = 521;
// The registry is offered one unit less than the buffer holds, so the last
// unit stays zero whatever is read.
inline constexpr std::uint32_t kValueByteLimit = 1040;

using ValueBuffer = std::array<char16_t, kValueBufferUnits>;

// What the rule made of one query: the stored text, or the first of its
// conditions the value broke, in the order they are tested (the query's
// status, the type, the size, an even count, the terminator).
struct StringReading {
    std::optional<std::u16string_view> text;  // into the buffer
    ValueDetail fault;                        // None exactly when text is set
    std::optional<std::uint32_t> error;       // the query's failure status, if it failed
};

// The stored text (up to its first zero unit) when the query succeeded, the
// type is REG_SZ or REG_EXPAND_SZ and the data is empty or carries its own
// terminator within the byte limit; otherwise why not. Environment
// references are left as written.
StringReading ReadString(const ValueQuery& query, const ValueBuffer& buffer);

