// Runs a parsed command against a machine and gives what to print and the
// exit status. Both output forms come from the same inspections.
#pragma once

#include <string>

#include "command_line.h"
#include "system_access.h"

enum ExitStatus : int {
    kExitNoProblem = 0,
    kExitProblem = 1,
    kExitUsage = 2,
    kExitFailure = 3,  // out of memory, or the output could not be written
};

struct RunResult {
    std::u16string out;  // for standard output
    std::u16string err;  // for standard error
    ExitStatus status;
};

RunResult RunCommand(const Command& command, const SystemAccess& system);
