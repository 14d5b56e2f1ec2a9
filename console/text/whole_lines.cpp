#include "text/whole_lines.h"

#include <algorithm>

#include "line_end.h"
#include "text/joined_text.h"

namespace {

std::u16string LeftOutLine(std::size_t lines) {
    return Joined({u"(", CountedText(lines, u"more line", u"more lines"), u" left out)", kLineEnd});
}

}  // namespace

std::u16string WholeLinesWithin(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return std::u16string(text);
    std::size_t total = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n'));
    if (text.back() != u'\n') ++total;
    // Room is kept for the note at its longest: with fewer lines left out it
    // is never longer.
    const std::size_t reserve = LeftOutLine(total).size();
    if (reserve > maxUnits) return {};
    std::size_t kept = 0;
    std::size_t end = 0;
    for (std::size_t next; (next = text.find(u'\n', end)) < maxUnits - reserve; end = next + 1) ++kept;
    return Joined({text.substr(0, end), LeftOutLine(total - kept)});
}
