#include "joined_text.h"

void AppendAscii(std::u16string& out, std::string_view ascii) {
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
