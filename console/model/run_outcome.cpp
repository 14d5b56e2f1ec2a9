#include "model/run_outcome.h"

#include "cause_words.h"
#include "records/setup_records.h"
#include "text/joined_text.h"
#include "release_catalogue.h"

std::size_t RunOutcome::ReleasesWithProblem() const {
    std::size_t count = 0;
    for (const ReleaseInspection& inspection : inspections) {
        if (inspection.HasProblem()) ++count;
    }
    return count;
}

std::size_t RunOutcome::ValuesNotChecked() const {
    std::size_t count = 0;
    for (const ReleaseInspection& inspection : inspections) count += static_cast<std::size_t>(inspection.NotCheckedCount());
    return count;
}

Verdict VerdictOf(const RunOutcome& outcome) {
    if (outcome.ReleasesWithProblem() > 0) return Verdict::Problem;
    if (outcome.UncheckedCount() > 0) return Verdict::NotChecked;
    return Verdict::Ok;
}

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok:
        return "ok";
    case Verdict::NotChecked:
        return "not checked";
    case Verdict::Problem:
        return "problem";
    }
    return "problem";
}

std::optional<std::uint32_t> HelperStartError(const RunOutcome& outcome) {
    for (const ReleaseInspection& inspection : outcome.inspections) {
        for (const ValueInspection& value : inspection.values) {
            if (value.detail == ValueDetail::HelperNotStarted) return value.error.value_or(0);
        }
    }
    return std::nullopt;
}

bool FoundNoHelperPlace(const RunOutcome& outcome) {
    for (const ReleaseInspection& inspection : outcome.inspections) {
        for (const ValueInspection& value : inspection.values) {
            if (value.detail == ValueDetail::NoHelperPlace) return true;
        }
    }
    return false;
}

void NameNotChecked(const RunOutcome& outcome, NameList& list) {
    if (const std::size_t count = outcome.ValuesNotChecked()) {
        const std::u16string queries = CountedText(count, kFolderQuery, kFolderQueries);
        // A run asks one helper: either every value left unchecked got no
        // answer in time, or the helper could not start or found no place,
        // and none was asked.
        const std::optional<std::uint32_t> notStarted = HelperStartError(outcome);
        list.OpenList(notStarted                    ? Worded(kWordsOf<Cause::HelperNotStarted>.summary,
                                                             {DecimalText(*notStarted), queries})
                      : FoundNoHelperPlace(outcome) ? Worded(kWordsOf<Cause::NoHelperPlace>.summary, {{}, queries})
                                                    : Worded(kWordsOf<Cause::NoAnswerInTime>.summary, {{}, queries}));
        for (const ReleaseInspection& inspection : outcome.inspections) {
            for (const ValueInspection& value : inspection.values) {
                if (value.state == ValueState::NotChecked) list.Listed(Joined({inspection.label, u": ", value.name}));
            }
        }
        list.CloseList();
    }
    for (const UnknownRecord& record : outcome.unknownRecords) {
        list.Listed(Worded(kWordsOf<Cause::UnknownRelease>.summary, {ProductKeyName(record.code), DecimalText(record.view)}));
    }
    if (outcome.recordListError) {
        list.Listed(Worded(kWordsOf<Cause::RecordListUnreadable>.summary, {{}, DecimalText(*outcome.recordListError)}));
    }
}

std::u16string NotCheckedSummary(const RunOutcome& outcome) {
    NameList list;
    NameNotChecked(outcome, list);
    return list.Whole();
}

std::u16string ProblemSummary(const RunOutcome& outcome) {
    std::u16string labels;
    for (const ReleaseInspection& inspection : outcome.inspections) {
        if (inspection.HasProblem()) AppendListed(labels, inspection.label);
    }
    const std::size_t checked = outcome.inspections.size();
    return Joined({u"problems found in ", DecimalText(static_cast<std::int64_t>(outcome.ReleasesWithProblem())), u" of ",
                   CountedText(checked, u"release checked: ", u"releases checked: "), labels});
}
