// Asks about folders through a folder helper process (win32_folder_helper.h,
// win32_helper_conversation.h) and waits for its answers for the time left
// until the run's deadline. Whatever the helper is then still waiting for
// stays unanswered; a helper that cannot be started asks about nothing, and
// says why.
#pragma once

#include "helper/folder_prober.h"

class Win32FolderProber final : public FolderProber {
public:
    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline& deadline) override;
};
