#include "readable_string.h"

namespace {

StringReading Fault(ValueDetail fault, std::optional<std::uint32_t> error = std::nullopt) {
    return {std::nullopt, fault, error};
}

}  // namespace

StringReading ReadString(const ValueQuery& query, const ValueBuffer& buffer) {
    if (query.status != 0) {
        const auto status = static_cast<std::uint32_t>(query.status);
        if (status == kErrorFileNotFound) return Fault(ValueDetail::ValueMissing, status);
        // More data than the buffer takes, whatever its type.
        if (status == kErrorMoreData) return Fault(ValueDetail::TooLong, status);
        return Fault(ValueDetail::Unreadable, status);
    }
    if (query.type != kTypeString && query.type != kTypeExpandString) return Fault(ValueDetail::WrongType);
    if (query.byteCount > kValueByteLimit) return Fault(ValueDetail::TooLong);
    if (query.byteCount % 2 != 0) return Fault(ValueDetail::OddByteCount);

    const std::size_t units = query.byteCount / 2;
    if (units == 0) return {std::u16string_view{}, ValueDetail::None, std::nullopt};
    if (buffer[units - 1] != 0) return Fault(ValueDetail::NoTerminator);

    std::size_t length = 0;
    while (buffer[length] != 0) ++length;  // stops at units - 1 at the latest
    return {std::u16string_view(buffer.data(), length), ValueDetail::None, std::nullopt};
}

