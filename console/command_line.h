// What tallisk-check is asked to do, decided from its arguments alone.
//
//   tallisk-check [--json] [RELEASE...]
//   tallisk-check --help | --version
//
// No RELEASE checks every catalogued release. Releases are given by label,
// run in catalogue order and once each however often they are named. The
// text for a single release is exactly its block; for any other selection
// each block is followed by an empty line, as in Check All. --help and
// --version stand alone: anything beside them is a stray argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release_catalogue.h"
#include "report_text.h"

enum class Action { Check, Help, Version, UsageError };
enum class OutputFormat { Text, Json };

struct Command {
    Action action = Action::Check;
    std::vector<ReleaseEntry> releases;  // Check: in catalogue order, each once
    ReportLayout layout = ReportLayout::BlocksWithSpacing;
    OutputFormat format = OutputFormat::Text;
    std::u16string error;  // UsageError: one line, without its line end
};

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments);

// Both end in CR LF.
std::u16string HelpText();
std::u16string VersionText();
