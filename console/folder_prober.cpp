/*
 * Collects the folders that still need an answer, asks a FolderProber about them in one call and
 * records each result in its inspection.
 */
#include "folder_prober.h"

// Asks one path after another and ignores the deadline, so every path gets an answer.
std::vector<std::optional<AttributeQuery>> FoldersInTurn::Ask(const std::vector<std::u16string>& paths,
                                                              std::uint32_t /*deadlineSeconds*/) {
    std::vector<std::optional<AttributeQuery>> answers;
    answers.reserve(paths.size());
    for (const std::u16string& path : paths) answers.emplace_back(system_.FileAttributes(path));
    return answers;
}

void SettleFolders(std::vector<ReleaseInspection>& inspections, FolderProber& prober, std::uint32_t deadlineSeconds) {
    // Runs parallel to paths, index by index. The pointers lead into inspections, which must not
    // be resized until the answers are recorded.
    std::vector<ValueInspection*> awaiting;
    std::vector<std::u16string> paths;
    for (ReleaseInspection& inspection : inspections) {
        for (ValueInspection& value : inspection.values) {
            if (!AwaitsFolderAnswer(value)) continue;
            awaiting.push_back(&value);
            paths.push_back(value.path);
        }
    }
    if (paths.empty()) return;
    const std::vector<std::optional<AttributeQuery>> answers = prober.Ask(paths, deadlineSeconds);
    for (std::size_t i = 0; i < awaiting.size(); ++i) {
        // A list shorter than the paths counts as unanswered from its end on.
        if (i < answers.size() && answers[i]) {
            JudgeFolder(*awaiting[i], *answers[i]);
        } else {
            MarkUnanswered(*awaiting[i], deadlineSeconds);
        }
    }
}
