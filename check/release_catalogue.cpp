#include "release_catalogue.h"

#include "small_division.h"

std::u16string DecimalText(std::int64_t value, int minDigits) {
    std::u16string out;
    // The most negative value has no positive twin: count its magnitude down
    // from the negative side.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char16_t digits[20];  // 2^64 has 20 digits
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + DivideInPlace(magnitude, 10));
    } while (magnitude != 0);
    if (negative) out += u'-';
    for (int pad = count; pad < minDigits; ++pad) out += u'0';
    while (count > 0) out += digits[--count];
    return out;
}

std::u16string FormatWithCode(std::u16string_view format, std::int32_t code) {
    constexpr std::u16string_view conversion = u"%3d";
    constexpr std::size_t width = 3;

    const std::u16string number = DecimalText(code);
    const std::size_t at = format.find(conversion);
    if (at == std::u16string_view::npos) return std::u16string(format);
    std::u16string out(format.substr(0, at));
    for (std::size_t pad = number.size(); pad < width; ++pad) out += u' ';
    out.append(number).append(format.substr(at + conversion.size()));
    return out;
}
