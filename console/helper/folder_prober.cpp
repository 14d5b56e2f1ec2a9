#include "helper/folder_prober.h"

void SettleFolders(std::vector<ReleaseInspection>& inspections, FolderProber& prober, const Deadline& deadline) {
    std::size_t count = 0;
    for (const ReleaseInspection& inspection : inspections) {
        for (const ValueInspection& value : inspection.values) count += AwaitsFolderAnswer(value) ? 1 : 0;
    }
    if (count == 0) return;
    std::vector<ValueInspection*> awaiting(count);
    std::vector<std::u16string> paths(count);
    std::size_t next = 0;
    for (ReleaseInspection& inspection : inspections) {
        for (ValueInspection& value : inspection.values) {
            if (!AwaitsFolderAnswer(value)) continue;
            awaiting[next] = &value;
            paths[next++] = value.path;
        }
    }
    const FolderAnswers asked = prober.Ask(paths, deadline);
    const std::vector<std::optional<AttributeQuery>>& answers = asked.answers;
    for (std::size_t i = 0; i < awaiting.size(); ++i) {
        if (i < answers.size() && answers[i]) {
            JudgeFolder(*awaiting[i], *answers[i]);
        } else if (asked.notAsked != 0) {
            MarkNotAsked(*awaiting[i], asked.notAsked);
        } else if (asked.noHelperPlace) {
            MarkNoHelperPlace(*awaiting[i]);
        } else {
            MarkUnanswered(*awaiting[i], deadline.Seconds());
        }
    }
}
