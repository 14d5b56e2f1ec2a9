// Asks about the folders of a whole run at once and waits for the answers
// only until the run's deadline, so that a file server that answers slowly,
// or never, cannot keep the report from being written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "release_check.h"
#include "deadline/deadline.h"
#include "system_access.h"

struct FolderAnswers {
    // answers[i] answers paths[i] of the question; none when it had not come
    // in time.
    std::vector<std::optional<AttributeQuery>> answers;
    // The Windows error that kept the paths from being asked about at all
    // (the helper could not be started); 0 when they were asked.
    std::uint32_t notAsked = 0;
    // The helper found every place for a waiting helper taken, and asked
    // about none of them.
    bool noHelperPlace = false;
};

class FolderProber {
public:
    virtual ~FolderProber() = default;
    // The attributes of every path, asked about together, awaited until the
    // deadline.
    virtual FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline& deadline) = 0;
};

// Settles every value of the inspections that awaits its folder's answer:
// their folders are asked about in one batch with the time left until the
// deadline, and each value is judged on its answer, or marked as not
// checked: unanswered within the deadline, or never asked about. The report
// order is the inspections' own, whatever order the answers came in.
void SettleFolders(std::vector<ReleaseInspection>& inspections, FolderProber& prober, const Deadline& deadline);
