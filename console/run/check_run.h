// Runs a parsed command against a machine and gives what to print and the
// exit status. Every output form comes from the same run outcome and words
// the same verdict.
#pragma once

#include <string>

#include "command/command.h"
#include "model/exit_status.h"
#include "deadline/deadline.h"
#include "host/console_host.h"
#include "helper/folder_prober.h"
#include "model/run_outcome.h"
#include "system_access.h"

struct RunResult {
    std::u16string out;  // for standard output
    std::u16string err;  // for standard error: one line whenever the status is not 0
    ExitStatus status;
    // With --event-log, what the run's event is made of (formats/run_event.h):
    // the status the text and JSON forms exit with, whatever the form, the
    // summary and the text report.
    ExitStatus eventStatus = kExitNoProblem;
    std::u16string eventSummary{};
    std::u16string eventReport{};
};

// Inspects what the command covers: the releases it names (or all), and
// what else the run must report on. The registry is read for every release
// first; then folders asks about all their folders at once, waiting only
// until the deadline.
RunOutcome InspectMachine(const Command& command, const SystemAccess& system, FolderProber& folders,
                          const Deadline& deadline);

// Reads the clock and the computer name from host, for the forms that tell
// them.
RunResult RunCommand(const Command& command, const SystemAccess& system, const ConsoleHost& host,
                     FolderProber& folders, const Deadline& deadline);
