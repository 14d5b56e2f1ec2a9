#include "formats/nagios_line.h"

#include <algorithm>

#include "joined_text.h"
#include "formats/output_format.h"
#include "release_catalogue.h"

namespace {

constexpr std::u16string_view kService = u"TALLISK";

std::u16string Decimal(std::size_t value) { return DecimalText(static_cast<std::int64_t>(value)); }

// "2006.5: 5 problems, 7.3: 1 problem"
std::u16string BrokenReleases(const RunOutcome& outcome) {
    std::u16string broken;
    for (const ReleaseInspection& inspection : outcome.inspections) {
        const int problems = inspection.ProblemCount();
        if (problems == 0) continue;
        if (!broken.empty()) broken.append(u", ");
        broken.append(inspection.label).append(u": ").append(
            CountedText(static_cast<std::size_t>(problems), u"problem", u"problems"));
    }
    return broken;
}

// What an OK line says: how many releases were checked, or why none was.
std::u16string SoundPhrase(const RunReport& report) {
    const std::size_t checked = report.outcome.inspections.size();
    if (checked > 0) return Joined({CountedText(checked, u"release", u"releases"), u" checked, no problem found"});
    return report.command.releasesNamed ? u"none of the named releases is installed" : u"no known release is installed";
}

}  // namespace

std::u16string NagiosOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    const std::u16string notChecked = NotCheckedSummary(outcome);

    std::u16string line(kService);
    switch (report.verdict) {
    case Verdict::Problem:
        line.append(u" CRITICAL - ").append(BrokenReleases(outcome));
        if (!notChecked.empty()) line.append(u"; not checked: ").append(notChecked);
        break;
    case Verdict::NotChecked:
        line.append(u" WARNING - not checked: ").append(notChecked);
        break;
    case Verdict::Ok:
        line.append(u" OK - ").append(SoundPhrase(report));
        break;
    }
    // Nothing before the performance data may pass for it.
    std::replace(line.begin(), line.end(), u'|', u'/');
    line.append(u" | problems=").append(Decimal(outcome.ReleasesWithProblem())).append(u";;0;0");
    line.append(u" checked=").append(Decimal(outcome.inspections.size())).append(u";;;0");
    line.append(u" unchecked=").append(Decimal(outcome.UncheckedCount())).append(u";0;;0\n");
    return line;
}

std::u16string NagiosUnknown(std::u16string_view reason) {
    std::u16string line(kService);
    line.append(u" UNKNOWN - ").append(reason);
    std::replace(line.begin(), line.end(), u'|', u'/');
    line.append(u"\n");
    return line;
}
