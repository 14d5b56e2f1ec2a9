#include "release_catalogue.h"

namespace {

std::u16string Decimal(std::int32_t code) {
    // Widen first so that the most negative code has a magnitude too.
    const bool negative = code < 0;
    std::int64_t magnitude = negative ? -static_cast<std::int64_t>(code) : code;
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

}  // namespace

std::u16string FormatWithCode(std::u16string_view format, std::int32_t code) {
    constexpr std::u16string_view conversion = u"%3d";
    constexpr std::size_t width = 3;

    std::u16string number = Decimal(code);
    if (number.size() < width) number.insert(0, width - number.size(), u' ');

    std::u16string out(format);
    const std::size_t at = out.find(conversion);
    if (at != std::u16string::npos) out.replace(at, conversion.size(), number);
    return out;
}
