/*
 * Builds UTF-16 text by appending, with the sizes added up first where all the parts are known
 * together.
 */
#include "text/joined_text.h"

#include "release_catalogue.h"

void AppendAscii(std::u16string& out, std::string_view ascii) {
    // Right only for units below 0x80: where char is signed, byte 0xE9 would widen to 0xFFE9.
    for (const char c : ascii) out.push_back(static_cast<char16_t>(c));
}

std::u16string Joined(std::initializer_list<std::u16string_view> parts) {
    std::size_t size = 0;
    for (const std::u16string_view part : parts) size += part.size();
    std::u16string text;
    text.reserve(size);
    for (const std::u16string_view part : parts) text.append(part);
    return text;
}

void AppendListed(std::u16string& list, std::u16string_view item) {
    // An empty first item leaves the list empty, so the next one gets no separator.
    if (!list.empty()) list.append(kListSeparator);
    list.append(item);
}

std::u16string CountedText(std::size_t count, std::u16string_view singular, std::u16string_view plural) {
    // Only 1 takes the singular: 0 gives "0 problems".
    return Joined({DecimalText(static_cast<std::int64_t>(count)), u" ", count == 1 ? singular : plural});
}
