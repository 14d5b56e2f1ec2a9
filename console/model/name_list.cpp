#include "model/name_list.h"

#include "release_catalogue.h"
#include "text/joined_text.h"
#include "text/utf8.h"

void NameList::Say(std::u16string_view words) {
    const std::size_t start = text_.size();
    text_.append(words);
    parts_.push_back({start, text_.size(), cuts_.size()});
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

std::size_t NameList::NamesIn(std::size_t part) const {
    const std::size_t end = part + 1 < parts_.size() ? parts_[part + 1].firstCut : cuts_.size();
    return end - parts_[part].firstCut;
}

std::u16string NameList::Shortened(const std::vector<std::size_t>& kept) const {
    std::u16string phrase;
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        const Part& part = parts_[p];
        const std::size_t names = NamesIn(p);
        if (kept[p] >= names) {
            const std::size_t end = p + 1 < parts_.size() ? parts_[p + 1].start : text_.size();
            phrase.append(text_, part.start, end - part.start);
            continue;
        }
        const std::u16string more = DecimalText(static_cast<std::int64_t>(names - kept[p]));
        if (kept[p] == 0) {
            phrase.append(text_, part.start, part.namesFrom - part.start).append(u"and ").append(more).append(u" more");
            continue;
        }
        const Cut& cut = cuts_[part.firstCut + kept[p] - 1];
        phrase.append(text_, part.start, cut.at - part.start).append(u" and ").append(more);
        phrase.append(cut.inList ? u" more)" : u" more");
    }
    return phrase;
}

std::u16string NameList::Within(std::size_t maxBytes) const {
    if (Utf8Size(text_) <= maxBytes) return text_;
    std::vector<std::size_t> kept(parts_.size(), 0);
    std::u16string best = Shortened(kept);
    // Should not even every part's wording fit, the names are only counted.
    if (Utf8Size(best) > maxBytes) {
        return Joined({u"and ", DecimalText(static_cast<std::int64_t>(cuts_.size())), u" more"});
    }
    // One more name for each part in turn, for as long as a part's next name
    // fits: a part that no longer grows has its names kept as its limit.
    std::vector<std::size_t> limit(parts_.size());
    for (std::size_t p = 0; p < parts_.size(); ++p) limit[p] = NamesIn(p);
    for (bool grown = true; grown;) {
        grown = false;
        for (std::size_t p = 0; p < parts_.size(); ++p) {
            if (kept[p] == limit[p]) continue;
            ++kept[p];
            std::u16string phrase = Shortened(kept);
            if (Utf8Size(phrase) > maxBytes) {
                limit[p] = --kept[p];
                continue;
            }
            best = std::move(phrase);
            grown = true;
        }
    }
    return best;
}
