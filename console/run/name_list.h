// A phrase that names things ("8.6: APRSYS320_GUI", "setup record
// ASPENPLUS390 (32-bit view) of a release this tool does not know"), built
// piece by piece so that a line with little room can end it after any name
// and say how many names it left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class NameList {
public:
    // Wording between names.
    void Say(std::u16string_view words) { text_.append(words); }
    // One name, with any wording that belongs to it alone.
    void Name(std::u16string_view name);
    // Wording that opens a list in parentheses ("3 folder queries got no
    // answer in time ("), and its end: a cut inside the list still closes it.
    void OpenList(std::u16string_view words);
    void CloseList();

    const std::u16string& Whole() const { return text_; }
    // The phrase in at most maxBytes bytes of UTF-8: whole when it fits,
    // otherwise up to the last name that fits, then " and N more", N
    // counting the names left out, and the parenthesis of a list left open.
    std::u16string Within(std::size_t maxBytes) const;

private:
    std::u16string text_;
    // Where the text may end: after each name, as its length times two,
    // plus one inside a list.
    std::vector<std::size_t> cuts_;
    bool inList_ = false;
};

// The longest front of text, in whole characters, whose UTF-8 takes at most
// maxBytes.
std::u16string_view Utf8Front(std::u16string_view text, std::size_t maxBytes);
