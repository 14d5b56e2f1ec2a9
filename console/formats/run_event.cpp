#include "formats/run_event.h"

#include <algorithm>

#include "formats/nagios_line.h"
#include "formats/output_format.h"
#include "text/whole_lines.h"
#include "utf16_units.h"

namespace {

EventType TypeFor(ExitStatus status) {
    switch (status) {
    case kExitNoProblem:
        return EventType::Information;
    case kExitNotChecked:
        return EventType::Warning;
    default:
        return EventType::Error;
    }
}

std::u16string SummaryWithin(std::u16string_view summary, std::size_t maxUnits) {
    if (summary.size() <= maxUnits) return std::u16string(summary);
    constexpr std::u16string_view kCut = u"...";
    std::size_t room = maxUnits - kCut.size();
    if (IsHighSurrogate(summary[room - 1])) --room;
    return std::u16string(summary.substr(0, room)).append(kCut);
}

}  // namespace

std::u16string VerdictSummary(const RunReport& report) { return StatusPhrase(report).Within(kEventSummaryBytes); }

LoggedEvent RunEvent(ExitStatus status, std::u16string_view summary, std::u16string_view report) {
    LoggedEvent event{kFirstEventId + static_cast<std::uint32_t>(status), TypeFor(status),
                      SummaryWithin(summary, kEventSummaryBytes), {}};
    // Every unit two bytes, every string a terminating zero.
    const std::size_t unitsLeft = kEventStringsBytes / 2 - (event.summary.size() + 1) - 1;
    event.report = WholeLinesWithin(report, std::min(kEventStringUnits, unitsLeft));
    return event;
}
