// Asks about folders through a folder helper process (folder_helper.h) and
// waits for its answers until the deadline, counted from the start of this
// process. Whatever the helper is then still waiting for stays unanswered,
// and nothing it holds keeps this process or its callers waiting:
//
// - the helper inherits only its own ends of two anonymous pipes and NUL,
//   never this process's standard handles (they are made non-inheritable
//   first), so a caller reading this process's output through a pipe sees
//   it end when this process ends;
// - it is started without a console (DETACHED_PROCESS), in the system
//   folder, so that it holds neither the caller's console nor its folder;
// - it is started, written to and read from on a thread of its own, which
//   this process stops waiting for at the deadline and leaves behind.
//
// No object is named, so no other user can create or take one first, and no
// path is put on the helper's command line, which others could read. A
// helper that cannot be started answers nothing.
#pragma once

#include "helper/folder_prober.h"

class Win32FolderProber final : public FolderProber {
public:
    std::vector<std::optional<AttributeQuery>> Ask(const std::vector<std::u16string>& paths,
                                                   std::uint32_t deadlineSeconds) override;
};
