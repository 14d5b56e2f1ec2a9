// The output formats tallisk-check knows. Adding one is one row in
// format_table.cpp, one writer file, and its name in the help.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct RunReport;

enum class OutputFormat { Text, Json, Nagios, Prometheus, Junit };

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
