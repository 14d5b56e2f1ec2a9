#include "run/run_outcome.h"

#include "joined_text.h"
#include "release_catalogue.h"

namespace {

void AppendPart(std::u16string& text, std::u16string_view part) {
    if (!text.empty()) text.append(u", ");
    text.append(part);
}

}  // namespace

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

void NameNotChecked(const RunOutcome& outcome, NameList& list) {
    bool first = true;
    const auto separate = [&] {
        if (!first) list.Say(u", ");
        first = false;
    };
    if (const std::size_t count = outcome.ValuesNotChecked()) {
        separate();
        const std::u16string queries = CountedText(count, u"folder query", u"folder queries");
        // A run asks one helper: either every value left unchecked got no
        // answer in time, or the helper could not start and none was asked.
        const std::optional<std::uint32_t> notStarted = HelperStartError(outcome);
        list.OpenList(notStarted ? Joined({u"the folder helper could not start (error ", DecimalText(*notStarted),
                                           u"): ", queries, u" not made ("})
                                 : Joined({queries, u" got no answer in time ("}));
        bool firstName = true;
        for (const ReleaseInspection& inspection : outcome.inspections) {
            for (const ValueInspection& value : inspection.values) {
                if (value.state != ValueState::NotChecked) continue;
                if (!firstName) list.Say(u", ");
                firstName = false;
                list.Name(Joined({inspection.label, u": ", value.name}));
            }
        }
        list.CloseList();
    }
    for (const UnknownRecord& record : outcome.unknownRecords) {
        separate();
        list.Name(Joined({u"setup record ", ProductKeyName(record.code), u" (", DecimalText(record.view),
                          u"-bit view) of a release this tool does not know"}));
    }
    if (outcome.recordListError) {
        separate();
        list.Name(Joined({u"the list of setup records could not be read (error ", DecimalText(*outcome.recordListError),
                          u")"}));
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
        if (inspection.HasProblem()) AppendPart(labels, inspection.label);
    }
    const std::size_t checked = outcome.inspections.size();
    return Joined({u"problems found in ", DecimalText(static_cast<std::int64_t>(outcome.ReleasesWithProblem())), u" of ",
                   CountedText(checked, u"release checked: ", u"releases checked: "), labels});
}
