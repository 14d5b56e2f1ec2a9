// What tallisk-check is asked to do, decided from its arguments alone.
//
//   tallisk-check [--installed] [--json | --format text|json|nagios|prometheus|junit]
//                 [--release LABEL=CODE]... [--output FILE] [--timeout SECONDS] [RELEASE...]
//   tallisk-check --help | --version
//
// No RELEASE checks every release of the run's catalogue: the table's rows,
// then each --release in the order given. Releases are given by label, as
// shown or with a leading V or v and surrounding spaces ("V8.6", " 8.6 ");
// they run in catalogue order and once each however often they are named.
// --installed keeps, of those, the ones whose setup record is anywhere to be
// seen (not absent). The text for a single named release is exactly its
// block; for any other selection each block is followed by an empty line, as
// in Check All. --output sends the report to FILE in place of standard
// output. --timeout bounds the whole run, folder queries included (whole
// seconds, 1 to 3600; --timeout=SECONDS too). --help and --version stand
// alone: anything beside them is a stray argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "release_catalogue.h"
#include "report_text.h"

enum class Action { Check, Help, Version, UsageError };
enum class OutputFormat { Text, Json, Nagios, Prometheus, Junit };

// As long as monitoring plugins are given by default.
inline constexpr std::uint32_t kDefaultTimeoutSeconds = 10;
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
    std::u16string outputFile;   // --output: where the report goes; empty for standard output
    // The report is complete this long after the process started; a folder
    // that has not answered by then is not checked.
    std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    std::u16string problem;      // UsageError: what was wrong
    std::u16string error;        // UsageError: the whole line, without its line end
};

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments);

// The catalogue label an argument names once a leading V or v and
// surrounding spaces are taken off; the argument itself otherwise.
std::u16string_view ReleaseName(std::u16string_view argument);

// Both end in CR LF.
std::u16string HelpText();
std::u16string VersionText();
