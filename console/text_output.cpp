#include "output_format.h"

#include "report_text.h"

namespace {

// Why an --installed run checked nothing: one line in place of the report.
std::u16string NothingInstalledLine(const Command& command) {
    return command.releasesNamed ? u"None of the named releases is installed.\r\n"
                                 : u"No known release is installed.\r\n";
}

}  // namespace

std::u16string TextOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    if (outcome.inspections.empty()) return NothingInstalledLine(report.command);
    return ReportText(outcome.inspections, report.command.layout);
}
