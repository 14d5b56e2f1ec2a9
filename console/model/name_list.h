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
    // Wording between names; the names after it start a list of their own.
    void Say(std::u16string_view words);
    // One name of a list, after the list's separator unless it is the first.
    void Listed(std::u16string_view name);
    // Wording that opens a list in parentheses ("3 folder queries got no
    // answer in time ("), itself a part of the list around it, and its end:
    // a cut inside the list still closes it.
    void OpenList(std::u16string_view words);
    void CloseList();

    const std::u16string& Whole() const { return text_; }
    // The phrase in at most maxBytes bytes of UTF-8: whole when it fits,
    // otherwise up to the last name that fits, then " and N more", N
    // counting the names left out, and the parenthesis of a list left open.
    std::u16string Within(std::size_t maxBytes) const;

private:
    // Where the text may end: after a name, and whether that is inside a
    // list's parentheses.
    struct Cut {
        std::size_t at;
        bool inList;
    };

    void Separate();

    std::u16string text_;
    std::vector<Cut> cuts_;
    bool inList_ = false;
    bool outerStarted_ = false;  // a name or list already stands in the outer list
    bool innerStarted_ = false;  // a name already stands in the list in parentheses
};
