#include "formats/output_format.h"

#include "joined_text.h"
#include "release_catalogue.h"
#include "report_text.h"
#include "setup_records.h"

namespace {

// Why an --installed run checked nothing: one line in place of the report.
std::u16string NothingInstalledLine(const Command& command) {
    return command.releasesNamed ? u"None of the named releases is installed.\r\n"
                                 : u"No known release is installed.\r\n";
}

// What the run saw on the machine but did not check, after the releases'
// blocks (which stay the dialog's): one line per record of a release this
// tool does not know, and one if the records could not all be listed.
std::u16string NotCheckedBlock(const RunOutcome& outcome) {
    std::u16string block;
    for (const UnknownRecord& record : outcome.unknownRecords) {
        block.append(u"Setup record ").append(ProductKeyName(record.code)).append(u" (");
        block.append(DecimalText(record.view)).append(u"-bit view) is of a release this tool does not know: ");
        block.append(u"not checked\r\n");
    }
    if (outcome.recordListError) {
        block.append(u"The setup records below HKEY_LOCAL_MACHINE\\").append(kProductsKeyPath);
        block.append(u" could not be listed (error ").append(DecimalText(*outcome.recordListError));
        block.append(u"): not checked\r\n");
    }
    return block;
}

}  // namespace

std::u16string TextOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    const std::u16string notChecked = NotCheckedBlock(outcome);
    if (outcome.inspections.empty()) {
        // The line and the block stand apart, as blocks do.
        if (notChecked.empty()) return NothingInstalledLine(report.command);
        return Joined({NothingInstalledLine(report.command), u"\r\n", notChecked, u"\r\n"});
    }
    std::u16string text = ReportText(outcome.inspections, report.command.layout);
    if (!notChecked.empty()) text.append(notChecked).append(u"\r\n");
    return text;
}
