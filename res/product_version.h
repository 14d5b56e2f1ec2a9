// Tallisk.exe's version, written in this one place: the dialog's version
// block reads it from here (tallisk-check.exe and the release package have
// their own, in console/version.h). Definitions only, as resource scripts
// include it too.
#pragma once

#define TALLISK_VERSION_TEXT "1.0.3.0"
// The fixed version trails the text one by a build, on purpose: keep the two
// apart when bumping either.
#define TALLISK_FIXED_VERSION 1, 0, 2, 0
