// The Windows Event Log through RegisterEventSourceW, ReportEventW and
// DeregisterEventSource (all on Windows XP). The log's service answers
// through a remote call that no timeout of its own bounds, so the call is
// made on a thread of its own and awaited only as long as the deadline
// allows.
#pragma once

#include "host/event_log.h"

// The source the events are reported under; README.txt registers its
// message file.
inline constexpr wchar_t kEventSource[] = L"Tallisk";

class Win32EventLog final : public EventLog {
public:
    std::uint32_t Report(const LoggedEvent& event, const Deadline& deadline) override;
};
