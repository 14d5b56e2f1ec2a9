#include "host/console_host.h"

#include "release_catalogue.h"

std::u16string Iso8601(const UtcTime& time) {
    std::u16string text;
    text.append(DecimalText(time.year, 4));
    text += u'-';
    text.append(DecimalText(time.month, 2));
    text += u'-';
    text.append(DecimalText(time.day, 2));
    text += u'T';
    text.append(DecimalText(time.hour, 2));
    text += u':';
    text.append(DecimalText(time.minute, 2));
    text += u':';
    text.append(DecimalText(time.second, 2));
    text += u'Z';
    return text;
}

std::int64_t SecondsSince1970(const UtcTime& time) {
    // Days from the civil date: years counted from March, so that the leap
    // day ends a year (the well-known days-from-civil reckoning). Days fit
    // in 32 bits for any year a clock gives; only the seconds need 64.
    const int year = time.year - (time.month <= 2 ? 1 : 0);
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int month = time.month > 2 ? time.month - 3 : time.month + 9;
    const int dayOfYear = (153 * month + 2) / 5 + time.day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int days = era * 146097 + dayOfEra - 719468;
    return static_cast<std::int64_t>(days) * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}
