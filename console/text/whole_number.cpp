#include "text/whole_number.h"

std::optional<std::uint32_t> WholeNumber(std::u16string_view text, std::uint32_t highest) {
    if (text.empty()) return std::nullopt;
    std::uint32_t number = 0;
    for (const char16_t unit : text) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(unit - u'0');
        // Checked at every digit, so that no run of digits can overflow.
        if (number > highest) return std::nullopt;
    }
    if (number == 0) return std::nullopt;
    return number;
}
