// Any query result over any buffer contents: the rule never reads past the
// buffer, and what it accepts is a terminated string within the limit.
#include <cstdlib>

#include "fuzz_input.h"
#include "readable_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    ValueQuery query{static_cast<std::int32_t>(in.Byte() % 4 == 0 ? 0 : in.Word()), in.Byte() % 9u, in.Word()};
    if (in.Byte() & 1) query.byteCount %= 1100;

    ValueBuffer buffer{};  // the registry writes at most the limit, so the last unit stays zero
    for (std::size_t i = 0; i + 1 < buffer.size() && in.Remaining() >= 2; ++i) {
        buffer[i] = static_cast<char16_t>(in.Byte() | (in.Byte() << 8));
    }

    const auto text = ReadableString(query, buffer);
    const StringReading reading = ReadString(query, buffer);
    if (text.has_value() != reading.text.has_value()) abort();
    if (text.has_value() != (reading.fault == ValueDetail::None)) abort();
    if (reading.error.has_value() != (query.status != 0)) abort();
    if (text) {
        const bool stringType = query.type == kTypeString || query.type == kTypeExpandString;
        if (query.status != 0 || !stringType || query.byteCount > kValueByteLimit || query.byteCount % 2 != 0) abort();
        if (text->size() * 2 > query.byteCount) abort();
        if (text->find(u'\0') != std::u16string_view::npos) abort();
    }
    return 0;
}
