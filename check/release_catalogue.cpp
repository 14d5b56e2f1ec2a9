#include "release_catalogue.h"

std::u16string DecimalText(std::int64_t value) {
    // The most negative value has no positive twin: count its magnitude down
    // from the negative side.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

std::u16string FormatWithCode(std::u16string_view format, std::int32_t code) {
    constexpr std::u16string_view conversion = u"%3d";
    constexpr std::size_t width = 3;

    std::u16string number = DecimalText(code);
    if (number.size() < width) number.insert(0, width - number.size(), u' ');

    std::u16string out(format);
    const std::size_t at = out.find(conversion);
    if (at != std::u16string::npos) out.replace(at, conversion.size(), number);
    return out;
}
