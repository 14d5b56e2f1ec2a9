#include "formats/run_event.h"

#include <algorithm>

#include "formats/nagios_line.h"
#include "formats/output_format.h"
#include "text/whole_lines.h"
#include "text/utf8.h"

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

}  // namespace

std::u16string VerdictSummary(const RunReport& report) { return StatusPhrase(report).Within(kEventSummaryBytes); }

LoggedEvent RunEvent(ExitStatus status, std::u16string_view summary, std::u16string_view report) {
    LoggedEvent event{kFirstEventId + static_cast<std::uint32_t>(status), TypeFor(status), {}, {}};
    AppendUtf8Within(event.summary, summary, kEventSummaryBytes);
    // Every unit two bytes, every string a terminating zero.
    const std::size_t unitsLeft = kEventStringsBytes / 2 - (event.summary.size() + 1) - 1;
    event.report = WholeLinesWithin(report, std::min(kEventStringUnits, unitsLeft));
    return event;
}
