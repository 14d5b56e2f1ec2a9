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

// What a helper may be left waiting on, after its run has ended, while a
// file server does not answer.
enum class HelperWork { Folders, ReportFile };

// At most this many helpers of one user wait at a time on each work: a
// run whose helper finds no place free asks nothing, and says so, rather
// than leave one more behind.
inline constexpr int kHelperPlaces = 4;

// The name of place 1 to kHelperPlaces for work: one named mutex each,
// which a helper owns until it ends, so that a helper that is killed frees
// its place too (a semaphore's count would not be given back). The name
// carries the user's SID, so that users do not count against each other,
// and stands in the Global\ namespace, so that a user's runs in every
// session count together (a scheduled task's in session 0 and the
// desktop's); a mutex needs no privilege there, unlike a file mapping.
std::u16string HelperPlaceName(std::u16string_view userSid, HelperWork work, int place);
