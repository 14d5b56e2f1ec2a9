// What tallisk-check is asked to do, as its command line decides it
// (run/command_line.h): the releases to check, the form and place of the
// report, and the run's deadline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report_text.h"

enum class Action { Check, Help, Version, UsageError };

// The forms the report can take; formats/format_table.h holds each one's
// name, writer and exit-status scheme.
enum class OutputFormat { Text, Json, Nagios, Prometheus, Junit };

// Leaves room, within the 10 s check_nrpe gives a plugin by default, for
// starting the program and closing its output.
inline constexpr std::uint32_t kDefaultTimeoutSeconds = 8;
inline constexpr std::uint32_t kLongestTimeoutSeconds = 3600;

// A release of this run's catalogue.
struct RunRelease {
    std::u16string label;
    std::int32_t code;
};

struct Command {
    Action action = Action::Check;
    std::vector<RunRelease> releases;   // Check: in catalogue order, each once
    std::vector<RunRelease> catalogue;  // Check: every release this run knows
    ReportLayout layout = ReportLayout::BlocksWithSpacing;
    // On a usage error too: a monitoring system that asked for its format
    // must be answered in it.
    OutputFormat format = OutputFormat::Text;
    bool installedOnly = false;
    bool releasesNamed = false;  // some RELEASE was given, rather than all
    // --event-log: the verdict is also reported as one event in the Windows
    // Event Log; on a usage error too, when the option was among the
    // arguments, so that a mistyped scheduled task shows there.
    bool eventLog = false;
    std::u16string outputFile;   // --output: where the report goes; empty for standard output
    // The report is complete this long after the process started; a folder
    // that has not answered by then is not checked.
    std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    std::u16string problem;      // UsageError: what was wrong
    std::u16string error;        // UsageError: the whole line, without its line end
};
