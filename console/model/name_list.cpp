#include "model/name_list.h"

#include "release_catalogue.h"
#include "text/joined_text.h"
#include "text/utf8.h"

void NameList::Say(std::u16string_view words) {
    text_.append(words);
    (inList_ ? innerStarted_ : outerStarted_) = false;
}

void NameList::Separate() {
    bool& started = inList_ ? innerStarted_ : outerStarted_;
    if (started) text_.append(kListSeparator);
    started = true;
}

void NameList::Listed(std::u16string_view name) {
    Separate();
    text_.append(name);
    cuts_.push_back({text_.size(), inList_});
}

void NameList::OpenList(std::u16string_view words) {
    Separate();
    text_.append(words);
    inList_ = true;
    innerStarted_ = false;
}

void NameList::CloseList() {
    text_.append(u")");
    inList_ = false;
}

std::u16string NameList::Within(std::size_t maxBytes) const {
    if (Utf8Size(text_) <= maxBytes) return text_;
    // The cut before any name, should even the first not fit.
    std::u16string best = Joined({u"and ", DecimalText(static_cast<std::int64_t>(cuts_.size())), u" more"});
    std::u16string cut;
    for (std::size_t i = 0; i < cuts_.size(); ++i) {
        cut.assign(text_, 0, cuts_[i].at);
        cut.append(u" and ");
        cut.append(DecimalText(static_cast<std::int64_t>(cuts_.size() - i - 1)));
        cut.append(cuts_[i].inList ? u" more)" : u" more");
        if (Utf8Size(cut) > maxBytes) break;
        best = cut;
    }
    return best;
}
