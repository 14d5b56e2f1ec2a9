#include "run/name_list.h"

#include "joined_text.h"
#include "release_catalogue.h"
#include "report_text.h"

void NameList::Name(std::u16string_view name) {
    text_.append(name);
    cuts_.push_back(text_.size() * 2 + (inList_ ? 1 : 0));
}

void NameList::OpenList(std::u16string_view words) {
    Say(words);
    inList_ = true;
}

void NameList::CloseList() {
    Say(u")");
    inList_ = false;
}

std::u16string NameList::Within(std::size_t maxBytes) const {
    if (Utf8Size(text_) <= maxBytes) return text_;
    // The cut before any name, should even the first not fit.
    std::u16string best = u"and ";
    best.append(DecimalText(static_cast<std::int64_t>(cuts_.size())));
    best.append(u" more");
    std::u16string cut;
    for (std::size_t i = 0; i < cuts_.size(); ++i) {
        cut.assign(text_, 0, cuts_[i] / 2);
        cut.append(u" and ");
        cut.append(DecimalText(static_cast<std::int64_t>(cuts_.size() - i - 1)));
        cut.append(cuts_[i] % 2 ? u" more)" : u" more");
        if (Utf8Size(cut) > maxBytes) break;
        best = cut;
    }
    return best;
}

std::u16string_view Utf8Front(std::u16string_view text, std::size_t maxBytes) {
    std::size_t units = 0;
    std::size_t bytes = 0;
    while (units < text.size()) {
        // A surrogate pair is one character, four bytes; a lone surrogate
        // is written as U+FFFD.
        const bool pair = units + 1 < text.size() && text[units] >= 0xD800 && text[units] < 0xDC00 &&
                          text[units + 1] >= 0xDC00 && text[units + 1] < 0xE000;
        const std::size_t length = pair ? 2 : 1;
        bytes += Utf8Size(text.substr(units, length));
        if (bytes > maxBytes) break;
        units += length;
    }
    return text.substr(0, units);
}

