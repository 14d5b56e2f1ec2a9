#include "formats/output_format.h"

#include "cause_words.h"
#include "line_end.h"
#include "text/joined_text.h"
#include "release_catalogue.h"
#include "report_text.h"
#include "records/setup_records.h"

namespace {

// Why an --installed run checked nothing: one line in place of the report,
// the phrase as a sentence.
std::u16string NothingInstalledLine(const Command& command) {
    std::u16string line = Joined({NothingInstalled(command.releasesNamed), u".", kLineEnd});
    line[0] = static_cast<char16_t>(line[0] - u'a' + u'A');
    return line;
}

// What the run saw on the machine but did not check, after the releases'
// blocks (which stay the dialog's): one line per record of a release this
// tool does not know, and one if the records could not all be listed.
std::u16string NotCheckedBlock(const RunOutcome& outcome) {
    std::u16string block;
    for (const UnknownRecord& record : outcome.unknownRecords) {
        block.append(Worded(WordsOf(Cause::UnknownRelease, &CauseWords::report),
                            {ProductKeyName(record.code), DecimalText(record.view)}));
        block.append(kLineEnd);
    }
    if (outcome.recordListError) {
        block.append(Worded(WordsOf(Cause::RecordListUnreadable, &CauseWords::report),
                            {Joined({kLocalMachineRoot, kProductsKeyPath}), DecimalText(*outcome.recordListError),
                             DecimalText(outcome.recordListView)}));
        block.append(kLineEnd);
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
        return Joined({NothingInstalledLine(report.command), kLineEnd, notChecked, kLineEnd});
    }
    std::u16string text = ReportText(outcome.inspections, report.command.layout);
    if (!notChecked.empty()) text.append(notChecked).append(kLineEnd);
    return text;
}
