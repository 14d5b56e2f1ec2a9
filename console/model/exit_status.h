// The statuses tallisk-check exits with: its own, and those monitoring
// systems read (--format nagios).
#pragma once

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
