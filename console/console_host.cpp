/*
 * Writes a UTC time as ISO 8601 text and converts it to seconds since 1970, by arithmetic alone.
 */
#include "console_host.h"

namespace {

// Pads with zeros to width but never cuts: 7 in width 2 gives "07", 12345 in width 4 keeps its
// five digits.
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

std::int64_t SecondsSince1970(const UtcTime& time) {
    // Days from the civil date: years counted from March, so that the leap
    // day ends a year (the well-known days-from-civil reckoning).
    const std::int64_t year = time.year - (time.month <= 2 ? 1 : 0);
    // Rounds down for negative years too, so yearOfEra stays within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t month = time.month > 2 ? time.month - 3 : time.month + 9;
    const std::int64_t dayOfYear = (153 * month + 2) / 5 + time.day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1 January 1970 the year is 1969, era 4 and dayOfEra 135080: 584388 + 135080 - 719468 =
    // 0.
    const std::int64_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}
