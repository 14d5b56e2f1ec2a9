#include "readable_string.h"

std::optional<std::u16string_view> ReadableString(const ValueQuery& query, const ValueBuffer& buffer) {
    if (query.status != 0) return std::nullopt;
    if (query.type != kTypeString && query.type != kTypeExpandString) return std::nullopt;
    if (query.byteCount > kValueByteLimit) return std::nullopt;
    if (query.byteCount % 2 != 0) return std::nullopt;

    const std::size_t units = query.byteCount / 2;
    if (units == 0) return std::u16string_view{};
    if (buffer[units - 1] != 0) return std::nullopt;

    std::size_t length = 0;
    while (buffer[length] != 0) ++length;  // stops at units - 1 at the latest
    return std::u16string_view(buffer.data(), length);
}
