#include "formats/nagios_line.h"

#include <algorithm>
#include <optional>

#include "cause_words.h"

#include "text/joined_text.h"
#include "text/line_rules.h"
#include "formats/output_format.h"
#include "release_catalogue.h"
#include "text/utf8.h"

namespace {


// "2006.5: 5 problems, 7.3: 1 problem"
void NameBrokenReleases(const RunOutcome& outcome, NameList& list) {
    for (const ReleaseInspection& inspection : outcome.inspections) {
        const int problems = inspection.ProblemCount();
        if (problems == 0) continue;
        list.Listed(Joined({inspection.label, u": ",
                            ProblemsCounted(static_cast<std::size_t>(problems))}));
    }
}

// What an OK line says: how many releases were checked, or why none was.
std::u16string SoundPhrase(const RunReport& report) {
    const std::size_t checked = report.outcome.inspections.size();
    if (checked > 0) return Worded("%1 checked, no problem found", {CountedText(checked, u"release", u"releases")});
    return std::u16string(NothingInstalled(report.command.releasesNamed));
}

// One performance datum as the monitoring plugins write it:
// label=value;warn;crit;min;max, the empty fields at the end left out.
void AppendPerfdata(std::u16string& out, std::u16string_view label, std::size_t value,
                    std::optional<std::size_t> warning, std::optional<std::size_t> critical,
                    std::optional<std::size_t> minimum, std::optional<std::size_t> maximum) {
    const std::optional<std::size_t> fields[] = {warning, critical, minimum, maximum};
    std::size_t used = std::size(fields);
    while (used > 0 && !fields[used - 1]) --used;
    out.append(u" ").append(label).append(u"=").append(DecimalText(static_cast<std::int64_t>(value)));
    for (std::size_t i = 0; i < used; ++i) {
        out.append(u";");
        if (fields[i]) out.append(DecimalText(static_cast<std::int64_t>(*fields[i])));
    }
}

}  // namespace

NameList StatusPhrase(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    NameList status;
    switch (report.verdict) {
    case Verdict::Problem:
        NameBrokenReleases(outcome, status);
        if (outcome.UncheckedCount() > 0) {
            status.Say(kNotCheckedAfterProblems);
            NameNotChecked(outcome, status);
        }
        break;
    case Verdict::NotChecked:
        status.Say(kNotCheckedOpening);
        NameNotChecked(outcome, status);
        break;
    case Verdict::Ok:
        status.Say(SoundPhrase(report));
        break;
    }
    return status;
}

std::u16string NagiosOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;

    // Problems count releases (critical above 0), unchecked everything the
    // run could not check (warning above 0), so a WARNING's count is never 0.
    std::u16string perfdata(u" |");
    AppendPerfdata(perfdata, u"problems", outcome.ReleasesWithProblem(), std::nullopt, 0, 0, std::nullopt);
    AppendPerfdata(perfdata, u"checked", outcome.inspections.size(), std::nullopt, std::nullopt, 0, std::nullopt);
    AppendPerfdata(perfdata, u"unchecked", outcome.UncheckedCount(), 0, std::nullopt, 0, std::nullopt);
    perfdata.append(kNagiosLineEnd);

    std::u16string line(kNagiosService);
    switch (report.verdict) {
    case Verdict::Problem:
        AppendAscii(line, " CRITICAL - ");
        break;
    case Verdict::NotChecked:
        AppendAscii(line, " WARNING - ");
        break;
    case Verdict::Ok:
        AppendAscii(line, " OK - ");
        break;
    }
    const NameList status = StatusPhrase(report);
    // The performance data stay whole and last: the status text gives way.
    const std::size_t room = kLongestLineBytes - Utf8Size(line) - Utf8Size(perfdata);
    return line.append(NagiosStatusText(status.Within(room))).append(perfdata);
}

std::u16string NagiosUnknown(std::u16string_view reason) {
    std::u16string line(kNagiosUnknownPrefix);
    AppendUtf8Within(line, reason, kLongestLineBytes - Utf8Size(line) - Utf8Size(kNagiosLineEnd));
    return NagiosStatusText(line).append(kNagiosLineEnd);
}
