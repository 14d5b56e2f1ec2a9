#include "formats/output_format.h"

#include "formats/json_document.h"
#include "identity/tool_identity.h"

std::u16string JsonOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    const RecordList recordList = report.command.releasesNamed ? RecordList::NotRead
                                  : outcome.recordListError    ? RecordList::Unreadable
                                                               : RecordList::Listed;
    const JsonHeader header{std::u16string(kToolName), ToolVersion(),         report.computer,
                            Iso8601(report.checkedAt), report.command.timeoutSeconds, recordList,
                            outcome.recordListError.value_or(0), outcome.recordListView};
    return ReleasesJsonText(header, outcome.inspections, outcome.unknownRecords,
                            VerdictName(report.verdict));
}
