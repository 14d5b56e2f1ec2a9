// tallisk-check runs for the tests, on a machine whose folders answer at
// once: each folder is asked about in turn, and awaited however long it
// takes.
#pragma once

#include <string_view>
#include <vector>

#include "helper/folder_prober.h"
#include "run/check_run.h"
#include "deadline/deadline.h"
#include "run/tool_run.h"

class FoldersInTurn final : public FolderProber {
public:
    explicit FoldersInTurn(const SystemAccess& system) : system_(system) {}
    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline& /*deadline*/) override {
        FolderAnswers answers{std::vector<std::optional<AttributeQuery>>(paths.size())};
        for (std::size_t i = 0; i < paths.size(); ++i) answers.answers[i] = system_.FileAttributes(paths[i]);
        return answers;
    }

private:
    const SystemAccess& system_;
};

// Surroundings that are also the clock, the report file and the event log
// (the unit tests' scripted host).
template <typename Host>
int RunTool(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, Host& host) {
    FoldersInTurn folders(system);
    return RunTool(arguments, system, host, host, folders, host, host);
}

template <typename Host>
RunResult RunCommand(const Command& command, const SystemAccess& system, const Host& host) {
    FoldersInTurn folders(system);
    return RunCommand(command, system, host, folders, Deadline(host, command.timeoutSeconds));
}
