// The whole of a tallisk-check run, from its arguments to its exit status,
// over the machine and the process's surroundings: what main does, where
// the unit tests can reach every path.
#pragma once

#include <string_view>
#include <vector>

#include "deadline/deadline.h"
#include "helper/folder_prober.h"
#include "helper/report_file.h"
#include "host/console_host.h"
#include "host/event_log.h"
#include "system_access.h"

// Everything is built before anything is written, so a usage error or a
// failure leaves standard output empty rather than partial. Any status but
// 0 comes with one line on standard error saying why (written as best it
// can be: standard error may be gone too); a report that could not be
// written gives 3 and the system's reason. With --output the report
// replaces that file instead, whole, and only when the check reached its
// verdict; a file that could not be replaced gives 3, the file untouched,
// and so does one not replaced within its allowance past the deadline
// (deadline/deadline.h). The deadline is the run's timeout counted from the
// process's creation by clock. Folders are asked about through folders, and
// the report file written through reportFile, both waited for only as long
// as the deadline allows. With --event-log the verdict is then also
// reported through eventLog (formats/run_event.h), by the same end as the
// report file; standard output, the file and the status are the same
// either way, and an event that could not be reported adds one line to
// standard error.
int RunTool(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, ConsoleHost& host,
            const RunClock& clock, FolderProber& folders, ReportFile& reportFile, EventLog& eventLog);
