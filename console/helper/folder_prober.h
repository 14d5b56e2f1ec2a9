// Asks about the folders of a whole run at once and waits for the answers
// only until the run's deadline, so that a file server that answers slowly,
// or never, cannot keep the report from being written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "release_check.h"
#include "system_access.h"

class FolderProber {
public:
    virtual ~FolderProber() = default;
    // The attributes of every path, asked about together. answers[i] is the
    // answer for paths[i], or none when it had not come deadlineSeconds
    // after the process started (or could not be asked for at all).
    virtual std::vector<std::optional<AttributeQuery>> Ask(const std::vector<std::u16string>& paths,
                                                           std::uint32_t deadlineSeconds) = 0;
};

// Asks the machine about one folder after another and waits as long as each
// takes: for a machine whose folders answer at once.
class FoldersInTurn final : public FolderProber {
public:
    explicit FoldersInTurn(const SystemAccess& system) : system_(system) {}
    std::vector<std::optional<AttributeQuery>> Ask(const std::vector<std::u16string>& paths,
                                                   std::uint32_t deadlineSeconds) override;

private:
    const SystemAccess& system_;
};

// Settles every value of the inspections that awaits its folder's answer:
// their folders are asked about in one batch, and each value is judged on its
// answer, or marked as not checked within deadlineSeconds. The report order
// is the inspections' own, whatever order the answers came in.
void SettleFolders(std::vector<ReleaseInspection>& inspections, FolderProber& prober, std::uint32_t deadlineSeconds);
