#include "formats/output_format.h"

#include "release_json.h"
#include "run/tool_identity.h"

std::u16string JsonOutput(const RunReport& report) {
    const JsonHeader header{std::u16string(kToolName), ToolVersion(), report.computer, Iso8601(report.checkedAt)};
    return ReleasesJsonText(header, report.outcome.inspections, report.outcome.unknownRecords,
                            VerdictName(report.verdict));
}
