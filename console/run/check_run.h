// Runs a parsed command against a machine and gives what to print and the
// exit status. Every output form comes from the same run outcome and words
// the same verdict.
#pragma once

#include <string>

#include "run/command_line.h"
#include "run/deadline.h"
#include "host/console_host.h"
#include "helper/folder_prober.h"
#include "run/run_outcome.h"
#include "system_access.h"

enum ExitStatus : int {
    kExitNoProblem = 0,
    kExitProblem = 1,
    kExitUsage = 2,
    kExitFailure = 3,     // out of memory, or the output could not be written
    kExitNotChecked = 4,  // no problem found, but something could not be checked

    // --format nagios, as monitoring systems read them.
    kNagiosOk = 0,
    kNagiosWarning = 1,
    kNagiosCritical = 2,
    kNagiosUnknown = 3,
};

// The exit status that says verdict in format's convention.
ExitStatus StatusFor(OutputFormat format, Verdict verdict);

struct RunResult {
    std::u16string out;  // for standard output
    std::u16string err;  // for standard error: one line whenever the status is not 0
    ExitStatus status;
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
