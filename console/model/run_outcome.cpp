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

std::u16string_view NothingInstalled(bool releasesNamed) {
    return releasesNamed ? u"none of the named releases is installed" : u"no known release is installed";
}

std::u16string ProblemsCounted(std::size_t count) { return CountedText(count, u"problem", u"problems"); }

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
        list.OpenList(notStarted ? Worded(WordsOf(Cause::HelperNotStarted, &CauseWords::summary),
                                          {DecimalText(*notStarted), queries})
                      : FoundNoHelperPlace(outcome)
                          ? Worded(WordsOf(Cause::NoHelperPlace, &CauseWords::summary), {{}, queries})
                          : Worded(WordsOf(Cause::NoAnswerInTime, &CauseWords::summary), {{}, queries}));
        for (const ReleaseInspection& inspection : outcome.inspections) {
            for (const ValueInspection& value : inspection.values) {
                if (value.state == ValueState::NotChecked) list.Listed(Joined({inspection.label, u": ", value.name}));
            }
        }
        list.CloseList();
    }
    for (const UnknownRecord& record : outcome.unknownRecords) {
        list.Listed(Worded(WordsOf(Cause::UnknownRelease, &CauseWords::summary),
                           {ProductKeyName(record.code), DecimalText(record.view)}));
    }
    if (outcome.recordListError) {
        list.Listed(Worded(WordsOf(Cause::RecordListUnreadable, &CauseWords::summary),
                           {{}, DecimalText(*outcome.recordListError), DecimalText(outcome.recordListView)}));
    }
}

void NameProblems(const RunOutcome& outcome, NameList& list) {
    const std::size_t checked = outcome.inspections.size();
    list.Say(Worded("problems found in %1 of %2: ", {DecimalText(static_cast<std::int64_t>(outcome.ReleasesWithProblem())),
                                                      CountedText(checked, u"release checked", u"releases checked")}));
    for (const ReleaseInspection& inspection : outcome.inspections) {
        if (inspection.HasProblem()) list.Listed(inspection.label);
    }
}
