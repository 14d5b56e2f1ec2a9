// Tallisk's version, written in this one place: both executables' version
// blocks, the console's --version text and the release package's name
// (scripts/release.sh) read it from here. Definitions only, as resource
// scripts include it too.
#pragma once

#define TALLISK_VERSION_TEXT "1.0.3.0"
// The fixed version trails the text one by a build, on purpose: keep the two
// apart when bumping either.
#define TALLISK_FIXED_VERSION 1, 0, 2, 0
