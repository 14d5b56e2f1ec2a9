#include "text/whole_lines.h"

#include "line_end.h"
#include "text/joined_text.h"
#include "utf16_units.h"

namespace {

std::size_t LinesIn(std::u16string_view text) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find(u'\n', at);
        at = end == std::u16string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

std::u16string LeftOutLine(std::size_t lines) {
    return Joined({u"(", CountedText(lines, u"more line", u"more lines"), u" left out)", kLineEnd});
}

}  // namespace

std::u16string WholeLinesWithin(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return std::u16string(text);
    const std::size_t total = LinesIn(text);
    // Lines are added while they and the note on what is left out still
    // fit; the note can only grow shorter as more lines are kept.
    std::size_t kept = 0;
    std::size_t end = 0;
    for (;;) {
        const std::size_t next = text.find(u'\n', end);
        if (next == std::u16string_view::npos) break;
        if (next + 1 + LeftOutLine(total - kept - 1).size() > maxUnits) break;
        end = next + 1;
        ++kept;
    }
    if (kept > 0) return Joined({text.substr(0, end), LeftOutLine(total - kept)});
    // Not one whole line fits: as much of the first as does, marked "...".
    constexpr std::u16string_view kCut = u"...";
    const std::u16string note = total > 1 ? LeftOutLine(total - 1) : std::u16string();
    const std::size_t marks = kCut.size() + kLineEnd.size() + note.size();
    if (marks > maxUnits) return {};
    std::size_t room = maxUnits - marks;
    if (room > 0 && IsHighSurrogate(text[room - 1])) --room;
    return Joined({text.substr(0, room), kCut, kLineEnd, note});
}
