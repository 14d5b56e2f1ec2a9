// The run as metrics for a Prometheus textfile collector. Labels carry only
// what the catalogue defines (release label, code, value name): a stored
// folder text never becomes a label, so no registry content can add series
// or break a line.
#include "output_format.h"

#include "release_catalogue.h"

namespace {

std::u16string Decimal(std::int64_t value) { return DecimalText(value); }

// A label value as the text format quotes it: backslash, double quote and
// line feed escaped.
std::u16string LabelValue(std::u16string_view text) {
    std::u16string quoted = u"\"";
    for (const char16_t c : text) {
        if (c == u'\\') {
            quoted.append(u"\\\\");
        } else if (c == u'"') {
            quoted.append(u"\\\"");
        } else if (c == u'\n') {
            quoted.append(u"\\n");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back(u'"');
    return quoted;
}

std::u16string ReleaseLabels(const ReleaseInspection& inspection) {
    return u"release=" + LabelValue(inspection.label) + u",code=" + LabelValue(Decimal(inspection.code));
}

class Exposition {
public:
    // HELP and TYPE of the metric whose samples follow.
    void Family(std::u16string_view name, std::u16string_view help) {
        text_.append(u"# HELP ").append(name).append(u" ").append(help).append(u"\n");
        text_.append(u"# TYPE ").append(name).append(u" gauge\n");
    }
    void Sample(std::u16string_view name, std::u16string_view labels, std::int64_t value) {
        text_.append(name);
        if (!labels.empty()) text_.append(u"{").append(labels).append(u"}");
        text_.append(u" ").append(Decimal(value)).append(u"\n");
    }
    void Single(std::u16string_view name, std::u16string_view help, std::int64_t value) {
        Family(name, help);
        Sample(name, {}, value);
    }
    std::u16string Text() && { return std::move(text_); }

private:
    std::u16string text_;
};

// The verdict's number: its weight, so that "> 0" means not sound.
std::int64_t VerdictNumber(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok:
        return 0;
    case Verdict::NotChecked:
        return 1;
    case Verdict::Problem:
        return 2;
    }
    return 2;
}

}  // namespace

std::u16string PrometheusOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    Exposition out;
    out.Single(u"tallisk_verdict", u"The run's verdict: 0 ok, 1 not checked, 2 problem.",
               VerdictNumber(report.verdict));

    // A metric without samples (a run that checked no release) is left out
    // whole, HELP and TYPE included.
    if (!outcome.inspections.empty()) {
        out.Family(u"tallisk_release_problem", u"Whether the release's report block has a problem line.");
        for (const ReleaseInspection& inspection : outcome.inspections) {
            out.Sample(u"tallisk_release_problem", ReleaseLabels(inspection), inspection.HasProblem() ? 1 : 0);
        }
        out.Family(u"tallisk_release_installed", u"Whether the release's setup record key opens.");
        for (const ReleaseInspection& inspection : outcome.inspections) {
            out.Sample(u"tallisk_release_installed", ReleaseLabels(inspection), inspection.keyOpened ? 1 : 0);
        }
    }

    bool anyChecked = false;
    for (const ReleaseInspection& inspection : outcome.inspections) {
        for (const ValueInspection& value : inspection.values) {
            // A value whose folder query got no answer is neither ok nor
            // broken: it has no sample rather than a false one.
            if (value.state == ValueState::NotChecked) continue;
            if (!anyChecked) {
                out.Family(u"tallisk_value_ok", u"Whether the recorded value names an existing folder.");
                anyChecked = true;
            }
            out.Sample(u"tallisk_value_ok", ReleaseLabels(inspection) + u",value=" + LabelValue(value.name),
                       value.state == ValueState::Ok ? 1 : 0);
        }
    }

    out.Single(u"tallisk_unknown_records", u"Setup records of releases this tool does not know.",
               static_cast<std::int64_t>(outcome.unknownRecords.size()));
    out.Single(u"tallisk_values_not_checked", u"Recorded folders whose query got no answer in time.",
               static_cast<std::int64_t>(outcome.ValuesNotChecked()));
    out.Single(u"tallisk_last_check_timestamp_seconds", u"When the check ran, in seconds since 1970 (UTC).",
               SecondsSince1970(report.checkedAt));
    return std::move(out).Text();
}
