// The Windows Event Log, as tallisk-check reports its verdict there
// (--event-log): one event in the Application log, source "Tallisk".
// Windows provides one implementation (win32_event_log.h), the unit tests a
// scripted one. The log is only ever written, never read.
#pragma once

#include <cstdint>
#include <string>

#include "deadline/deadline.h"
#include "host/output_file.h"

// The event's type, as ReportEventW takes it.
enum class EventType : std::uint16_t { Error = 1, Warning = 2, Information = 4 };

struct LoggedEvent {
    std::uint32_t id;
    EventType type;
    // The insertion strings, %1 and %2 of the event's message: a line that
    // sums the run up, and its whole report; each already within the log's
    // limits (formats/run_event.h).
    std::u16string summary;
    std::u16string report;
};

class EventLog {
public:
    virtual ~EventLog() = default;
    // Reports event, waiting for the log no longer than the deadline and
    // its allowance for the event allow; 0, or the Windows error that
    // stopped it (kErrorNotWithinDeadline when the time ran out).
    virtual std::uint32_t Report(const LoggedEvent& event, const Deadline& deadline) = 0;
};
