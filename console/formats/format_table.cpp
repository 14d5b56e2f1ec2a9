/*
 * Keeps the output formats in one table, from which the writer, the name lookup and the exit
 * status of a format are taken.
 */
#include "formats/format_table.h"

#include <iterator>

#include "formats/output_format.h"

namespace {

// Text has to stay first, because RowOf falls back on the first row.
constexpr FormatRow kFormats[] = {
    {OutputFormat::Text, u"text", TextOutput, StatusScheme::Plain},
    {OutputFormat::Json, u"json", JsonOutput, StatusScheme::Plain},
    {OutputFormat::Nagios, u"nagios", NagiosOutput, StatusScheme::Monitoring},
    {OutputFormat::Prometheus, u"prometheus", PrometheusOutput, StatusScheme::Plain},
    {OutputFormat::Junit, u"junit", JunitOutput, StatusScheme::Plain},
};

}  // namespace

const FormatRow& RowOf(OutputFormat format) {
    for (const FormatRow& row : kFormats) {
        if (row.format == format) return row;
    }
    // Reached only for a format without a row; the reference stays valid because the table is
    // static.
    return kFormats[0];
}

std::optional<OutputFormat> FormatNamed(std::u16string_view name) {
    for (const FormatRow& row : kFormats) {
        if (row.name == name) return row.format;
    }
    return std::nullopt;
}

ExitStatus StatusFor(OutputFormat format, Verdict verdict) {
    const bool monitoring = RowOf(format).status == StatusScheme::Monitoring;
    switch (verdict) {
    case Verdict::Ok:
        return monitoring ? kNagiosOk : kExitNoProblem;
    case Verdict::NotChecked:
        return monitoring ? kNagiosWarning : kExitNotChecked;
    case Verdict::Problem:
        return monitoring ? kNagiosCritical : kExitProblem;
    }
    // Reached only for a value outside the enumeration, which is reported as a failed run and not
    // as a good one.
    return monitoring ? kNagiosUnknown : kExitFailure;
}
