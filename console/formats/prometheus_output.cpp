// The run as metrics for a Prometheus textfile collector. Labels carry only
// what the catalogue defines (release label, code, value name): a stored
// folder text never becomes a label, so no registry content can add series
// or break a line.
#include "formats/output_format.h"

#include "release_catalogue.h"
#include "text/joined_text.h"

// tallisk_verdict is the verdict's weight, so that "> 0" means not sound.
static_assert(static_cast<int>(Verdict::Ok) == 0 && static_cast<int>(Verdict::NotChecked) == 1 &&
                  static_cast<int>(Verdict::Problem) == 2,
              "tallisk_verdict: 0 ok, 1 not checked, 2 problem");

namespace {

// Appends a label as the text format writes it, its value quoted with
// backslash, double quote and line feed escaped.
void AppendLabel(std::u16string& out, std::u16string_view name, std::u16string_view value) {
    out.append(name).append(u"=\"");
    for (const char16_t c : value) {
        if (c == u'\\' || c == u'"') out.push_back(u'\\');
        if (c == u'\n') {
            out.append(u"\\n");
        } else {
            out.push_back(c);
        }
    }
    out.push_back(u'"');
}

// Metric names and their help are plain ASCII, kept as 8-bit text until
// they are written (AppendAscii).

// HELP and TYPE of the metric whose samples follow.
void Family(std::u16string& out, std::string_view name, std::string_view help) {
    AppendAscii(out, "# HELP ");
    AppendAscii(out, name);
    AppendAscii(out, " ");
    AppendAscii(out, help);
    AppendAscii(out, "\n# TYPE ");
    AppendAscii(out, name);
    AppendAscii(out, " gauge\n");
}

// A sample of a release, or of one of its values: 1 when it holds, else 0.
void Sample(std::u16string& out, std::string_view name, const ReleaseInspection& inspection,
            const ValueInspection* value, bool holds) {
    AppendAscii(out, name);
    AppendLabel(out, u"{release", inspection.label);
    AppendLabel(out, u",code", DecimalText(inspection.code));
    if (value) AppendLabel(out, u",value", value->name);
    out.append(holds ? u"} 1\n" : u"} 0\n");
}

void Single(std::u16string& out, std::string_view name, std::string_view help, std::int64_t value) {
    Family(out, name, help);
    AppendAscii(out, name);
    out.append(u" ").append(DecimalText(value)).append(u"\n");
}

}  // namespace

std::u16string PrometheusOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    std::u16string out;
    Single(out, "tallisk_verdict", "The run's verdict: 0 ok, 1 not checked, 2 problem.",
           static_cast<std::int64_t>(report.verdict));

    // A metric without samples (a run that checked no release) is left out
    // whole, HELP and TYPE included.
    if (!outcome.inspections.empty()) {
        Family(out, "tallisk_release_problem", "1 when the release's report block has a problem line, else 0.");
        for (const ReleaseInspection& inspection : outcome.inspections) {
            Sample(out, "tallisk_release_problem", inspection, nullptr, inspection.HasProblem());
        }
        Family(out, "tallisk_release_installed", "1 when the release's setup record key opens, else 0.");
        for (const ReleaseInspection& inspection : outcome.inspections) {
            Sample(out, "tallisk_release_installed", inspection, nullptr, inspection.keyOpened);
        }
    }

    bool anyChecked = false;
    for (const ReleaseInspection& inspection : outcome.inspections) {
        for (const ValueInspection& value : inspection.values) {
            // A value whose folder query got no answer is neither ok nor
            // broken: it has no sample rather than a false one.
            if (value.state == ValueState::NotChecked) continue;
            if (!anyChecked) {
                Family(out, "tallisk_value_ok",
                       "1 when the recorded value names an existing folder, else 0 (no sample when not checked).");
            }
            anyChecked = true;
            Sample(out, "tallisk_value_ok", inspection, &value, value.state == ValueState::Ok);
        }
    }

    Single(out, "tallisk_unknown_records", "Number of setup records of releases this tool does not know.",
           static_cast<std::int64_t>(outcome.unknownRecords.size()));
    Single(out, "tallisk_values_not_checked", "Number of recorded folders left unchecked: no answer to their query in time, or the folder helper could not start.",
           static_cast<std::int64_t>(outcome.ValuesNotChecked()));
    // A run that names its releases reads no list: it has nothing to say.
    if (!report.command.releasesNamed) {
        Single(out, "tallisk_record_list_error",
               "The Windows error that kept the setup records from being listed, 0 when they were listed.",
               outcome.recordListError.value_or(0));
    }
    Single(out, "tallisk_last_check_timestamp_seconds", "When the check ran, in seconds since 1970 (UTC).",
           SecondsSince1970(report.checkedAt));
    return out;
}
