#include "console_host.h"

namespace {

void AppendDigits(std::u16string& out, int value, int width) {
    std::u16string digits;
    for (int i = 0; i < width || value > 0; ++i, value /= 10) {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    }
    out += digits;
}

}  // namespace

std::u16string Iso8601(const UtcTime& time) {
    std::u16string text;
    AppendDigits(text, time.year, 4);
    text += u'-';
    AppendDigits(text, time.month, 2);
    text += u'-';
    AppendDigits(text, time.day, 2);
    text += u'T';
    AppendDigits(text, time.hour, 2);
    text += u':';
    AppendDigits(text, time.minute, 2);
    text += u':';
    AppendDigits(text, time.second, 2);
    text += u'Z';
    return text;
}
