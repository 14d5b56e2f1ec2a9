/*
 * Makes outside text fit for one line, mostly by swapping single units in place; each function
 * stands alone and works on its own copy.
 */
#include "text/line_rules.h"

#include <algorithm>

#include "one_line_text.h"
#include "utf16_units.h"

std::u16string QuotedArgument(std::u16string_view text, std::size_t maxUnits) {
    bool shortened = false;
    if (text.size() > maxUnits) {
        std::size_t keep = maxUnits;
        // With maxUnits 5 and a pair at indexes 4 and 5, the cut would split it, so 4 units stay.
        if (keep > 0 && IsHighSurrogate(text[keep - 1])) --keep;
        text = text.substr(0, keep);
        shortened = true;
    }
    std::u16string quoted = u"\"";
    for (const char16_t unit : text) quoted.push_back(BreaksReportLine(unit) ? u'?' : unit);
    // The dots and quotes come on top of maxUnits, up to 5 units more.
    if (shortened) quoted.append(u"...");
    quoted.push_back(u'"');
    return quoted;
}

std::u16string NagiosStatusText(std::u16string text) {
    std::replace(text.begin(), text.end(), u'|', u'/');
    return text;
}

std::u16string SystemMessageLine(std::u16string message) {
    const auto endsLine = [](char16_t c) { return c == u'\r' || c == u'\n' || c == u' ' || c == u'\t'; };
    while (!message.empty() && endsLine(message.back())) message.pop_back();
    // Replaced unit for unit, so a CR LF inside the message leaves two spaces.
    std::replace_if(message.begin(), message.end(), [](char16_t c) { return c < 0x20; }, u' ');
    return message;
}
