// The output formats tallisk-check knows, one row each: its name as
// --format takes it, its writer and how its exit status says the verdict.
// Adding one is its value in OutputFormat (command/command.h), one row in
// format_table.cpp, one writer file, and its name in --format's message and
// in the help (run/command_line.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command/command.h"
#include "model/exit_status.h"
#include "model/run_outcome.h"

struct RunReport;

// How a format's exit status says the verdict: the tool's own statuses, or
// the ones monitoring systems read (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).
enum class StatusScheme { Plain, Monitoring };

struct FormatRow {
    OutputFormat format;
    std::u16string_view name;  // as --format takes it
    std::u16string (*write)(const RunReport& report);
    StatusScheme status;
};

// The format's row.
const FormatRow& RowOf(OutputFormat format);

// The format --format NAME asks for; none for a name not in the table.
std::optional<OutputFormat> FormatNamed(std::u16string_view name);

// The exit status that says verdict in format's convention.
ExitStatus StatusFor(OutputFormat format, Verdict verdict);
