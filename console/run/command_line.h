// What tallisk-check is asked to do, decided from its arguments alone.
//
//   tallisk-check [--installed] [--json | --format FORMAT] [--release LABEL=CODE]...
//                 [--output FILE] [--timeout SECONDS] [RELEASE...]
//   tallisk-check --help | --version
//
// No RELEASE checks every release of the run's catalogue: the table's rows,
// then each --release in the order given, its LABEL kept exactly as given.
// A RELEASE, once surrounding spaces are taken off, names the release of
// that label, or else the release whose label it is without one leading V or
// v ("V8.6", " 8.6 "); releases run in catalogue order and once each however
// often they are named. --installed keeps, of those, the ones whose setup
// record is anywhere to be seen (not absent). The text for a single named
// release is exactly its block; for any other selection each block is
// followed by an empty line, as in Check All. --output sends the report to
// FILE in place of standard output. --timeout bounds the whole run, folder
// queries included (whole seconds, 1 to 3600). --help and --version stand
// alone: anything beside them is a stray argument.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_table.h"
#include "release_catalogue.h"
#include "report_text.h"

enum class Action { Check, Help, Version, UsageError };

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
    std::u16string outputFile;   // --output: where the report goes; empty for standard output
    // The report is complete this long after the process started; a folder
    // that has not answered by then is not checked.
    std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    std::u16string problem;      // UsageError: what was wrong
    std::u16string error;        // UsageError: the whole line, without its line end
};

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments);

// An option of the command line, each spelled once, in kCommandOptions. One
// that takes a value takes the next argument, or what follows "=" in the
// same one ("--timeout 5", "--timeout=5").
struct CommandOption {
    std::u16string_view name;
    // The usage error when no value follows, after the option's name.
    std::u16string_view missing;
    // What an option without a value passes on to set (--json: "json").
    std::u16string_view implied;
    // Sets the command from the value, giving the usage error's problem, or
    // nothing when the value was sound. again: an option that sets the same
    // came before, and this one does not repeat.
    std::u16string (*set)(Command& command, std::u16string_view value, bool again);
    bool takesValue;
    // Whether each one adds to what the others set (a release); otherwise
    // one given again must set what the first one set.
    bool repeats;
};

// Every option but --help and --version, which stand alone.
extern const std::span<const CommandOption> kCommandOptions;

// Both end in CR LF.
std::u16string HelpText();
std::u16string VersionText();
