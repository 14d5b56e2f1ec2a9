// A phrase that names things ("8.6: APRSYS320_GUI", "setup record
// ASPENPLUS390 (32-bit view) of a release this tool does not know"), built
// piece by piece so that a line with little room can end each of its parts
// after any name and say how many names of that part it left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class NameList {
public:
    // Wording between names, which opens a part of its own: the names after
    // it start a list of their own, and a cut phrase keeps a piece of every
    // part ("problems found in ...: 7.3 and 5 more; not checked: ... and 40
    // more").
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
    // otherwise each part up to the last of its names that fits, then
    // " and N more", N counting the names of that part left out, and the
    // parenthesis of a list left open. The parts take turns, one name each,
    // so that no part crowds out another.
    std::u16string Within(std::size_t maxBytes) const;

private:
    // Where the text may end: after a name, and whether that is inside a
    // list's parentheses.
    struct Cut {
        std::size_t at;
        bool inList;
    };
    // Where a part's text starts, where its names start, and its first cut.
    struct Part {
        std::size_t start;
        std::size_t namesFrom;
        std::size_t firstCut;
    };

    void Separate();
    // The phrase with kept[p] names of each part p.
    std::u16string Shortened(const std::vector<std::size_t>& kept) const;
    std::size_t NamesIn(std::size_t part) const;

    std::u16string text_;
    std::vector<Cut> cuts_;
    std::vector<Part> parts_{{0, 0, 0}};
    bool inList_ = false;
    bool outerStarted_ = false;  // a name or list already stands in the outer list
    bool innerStarted_ = false;  // a name already stands in the list in parentheses
};
