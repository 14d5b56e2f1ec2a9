// Runs a parsed command against a machine and gives what to print and the
// exit status. Every output form comes from the same inspections.
#pragma once

#include <string>

#include "command_line.h"
#include "console_host.h"
#include "system_access.h"

enum ExitStatus : int {
    kExitNoProblem = 0,
    kExitProblem = 1,
    kExitUsage = 2,
    kExitFailure = 3,  // out of memory, or the output could not be written

    // --format nagios, as monitoring systems read them.
    kNagiosOk = 0,
    kNagiosCritical = 2,
    kNagiosUnknown = 3,
};

struct RunResult {
    std::u16string out;  // for standard output
    std::u16string err;  // for standard error: one line whenever the status is not 0
    ExitStatus status;
};

// Reads the clock and the computer name from host, for the JSON document.
RunResult RunCommand(const Command& command, const SystemAccess& system, const ConsoleHost& host);
