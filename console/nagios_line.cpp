/*
 * Builds the monitoring status line, either from the inspections or, when the check could not run,
 * from a reason. NagiosStatus walks the inspections once, gathering the text and the count of the
 * broken releases; the status word and the performance data both rest on that count, so they
 * agree.
 */
#include "nagios_line.h"

#include <algorithm>

namespace {

constexpr std::u16string_view kService = u"TALLISK";

std::u16string Decimal(std::size_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Counted(std::size_t count, std::u16string_view singular, std::u16string_view plural) {
    return Decimal(count) + u" " + std::u16string(count == 1 ? singular : plural);
}

}  // namespace

std::u16string NagiosStatus(const std::vector<ReleaseInspection>& inspections, std::u16string_view whenNoneChecked) {
    std::u16string broken;
    std::size_t brokenCount = 0;
    for (const ReleaseInspection& inspection : inspections) {
        const int problems = inspection.ProblemCount();
        if (problems == 0) continue;
        // The count before this release decides the comma, so the first broken release gets none.
        if (brokenCount++ > 0) broken.append(u", ");
        broken.append(inspection.label).append(u": ").append(
            Counted(static_cast<std::size_t>(problems), u"problem", u"problems"));
    }

    std::u16string line(kService);
    if (brokenCount > 0) {
        line.append(u" CRITICAL - ").append(broken);
    } else if (inspections.empty()) {
        line.append(u" OK - ").append(whenNoneChecked);
    } else {
        line.append(u" OK - ").append(Counted(inspections.size(), u"release", u"releases")).append(
            u" checked, no problem found");
    }
    // After each value come warning, critical, minimum and maximum; an empty field sets no limit.
    line.append(u" | problems=").append(Decimal(brokenCount)).append(u";;1;0");
    line.append(u" checked=").append(Decimal(inspections.size())).append(u";;;0\n");
    return line;
}

std::u16string NagiosUnknown(std::u16string_view reason) {
    std::u16string line(kService);
    line.append(u" UNKNOWN - ").append(reason);
    // The whole line is swept, which leaves the prefix alone since it holds no bar.
    std::replace(line.begin(), line.end(), u'|', u'/');
    line.append(u"\n");
    return line;
}
