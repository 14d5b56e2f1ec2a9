// How tallisk-check starts its helper process: this very program again,
// with kFolderHelperSwitch as its only argument, and without a console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::u16string_view kFolderHelperSwitch = u"--folder-helper";

// DETACHED_PROCESS: no console at all, neither the caller's (which a
// helper left behind would hold, keeping a console window or an agent's
// session open) nor a new one.
inline constexpr std::uint32_t kDetachedProcess = 0x00000008;

struct HelperStart {
    std::u16string commandLine;   // the program's name quoted, then the switch
    std::uint32_t creationFlags;  // for CreateProcess
};

HelperStart HelperStartFor(std::u16string_view program);
