// The process error mode both programs start with.
#pragma once

#include <windows.h>

// Adds SEM_FAILCRITICALERRORS and SEM_NOOPENFILEERRORBOX to the process's
// error mode, keeping the bits already in force, so that a folder query on a
// drive that is not ready fails quietly instead of asking the user.
inline void QuietenDriveErrors() {
    // SetErrorMode hands back the mode it replaces (XP has no GetErrorMode);
    // the interim mode is already quiet.
    const UINT inherited = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(inherited | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
