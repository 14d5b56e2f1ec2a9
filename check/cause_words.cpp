#include "cause_words.h"

static_assert([] {
    int row = 0;
    for (const CauseWords& words : kCauseWords) {
        if (static_cast<int>(words.cause) != row++) return false;
    }
    return true;
}(), "kCauseWords is in the order of Cause, so that WordsOf can index it");

std::u16string Worded(std::string_view pattern, std::initializer_list<std::u16string_view> values) {
    std::u16string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char unit = pattern[i];
        if (unit == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t which = static_cast<std::size_t>(pattern[++i] - '1');
            if (which < values.size()) text.append(values.begin()[which]);
        } else {
            text.push_back(static_cast<char16_t>(unit));
        }
    }
    return text;
}
