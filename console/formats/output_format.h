// The writers of tallisk-check's output forms. Each turns the same run
// outcome and its one verdict into its own text; none judges anything
// itself, so every form says the same verdict.
#pragma once

#include <optional>
#include <string>

#include "command/command.h"
#include "host/console_host.h"
#include "model/run_outcome.h"

// Everything a writer may say about one run.
struct RunReport {
    const Command& command;
    const RunOutcome& outcome;
    Verdict verdict;
    std::optional<std::u16string> computer;  // none when the system would not tell
    UtcTime checkedAt;                       // when the check started
    std::uint32_t milliseconds = 0;          // how long the check took
};

// The report text: the blocks as the dialog shows them.
std::u16string TextOutput(const RunReport& report);
// One JSON document.
std::u16string JsonOutput(const RunReport& report);
// One monitoring status line.
std::u16string NagiosOutput(const RunReport& report);
// Prometheus text exposition (a textfile collector's *.prom file): LF line
// ends, a final LF, HELP and TYPE for every metric.
std::u16string PrometheusOutput(const RunReport& report);
// One JUnit XML test suite, a test case per release checked.
std::u16string JunitOutput(const RunReport& report);
