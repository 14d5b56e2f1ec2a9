// Repeated runs that must leave the process where the first run left it:
// no more handles, no more memory.
#pragma once

#include <string>

// A fault put in on purpose, to show that the check would see it.
enum class InjectedFault {
    None,
    KeyLeak,    // Check All: a second open of each release key, never closed
                // (six keys per run on the sample machine)
    BlockLeak,  // a 64-byte global memory block never freed: per opened
                // release key in Check All, per copy on the clipboard
};

// Check All through CheckRelease, runs times, against the sample machine
// applied under root. Prints the figures after the first and the last run.
int RunCheckAllLeakCheck(const std::u16string& root, int runs, InjectedFault fault);

// The Copy command's clipboard hand-over, runs times, from a hidden window.
int RunClipboardLeakCheck(int runs, InjectedFault fault);
