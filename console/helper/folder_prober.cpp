#include "helper/folder_prober.h"

std::vector<std::optional<AttributeQuery>> FoldersInTurn::Ask(const std::vector<std::u16string>& paths,
                                                              std::uint32_t /*deadlineSeconds*/) {
    std::vector<std::optional<AttributeQuery>> answers(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) answers[i] = system_.FileAttributes(paths[i]);
    return answers;
}

void SettleFolders(std::vector<ReleaseInspection>& inspections, FolderProber& prober, std::uint32_t deadlineSeconds) {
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
    const std::vector<std::optional<AttributeQuery>> answers = prober.Ask(paths, deadlineSeconds);
    for (std::size_t i = 0; i < awaiting.size(); ++i) {
        if (i < answers.size() && answers[i]) {
            JudgeFolder(*awaiting[i], *answers[i]);
        } else {
            MarkUnanswered(*awaiting[i], deadlineSeconds);
        }
    }
}
