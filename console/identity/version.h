// The version of tallisk-check.exe and of the release package that carries
// it, written in this one place: the console's version block, --version, the
// JSON's tool.version and the package's name (scripts/release.sh) all read
// these four numbers. Raise it with every release that changes the console
// or the package, and add the release to docs/changes.txt. Tallisk.exe keeps
// its own version (res/product_version.h). Definitions only, as the resource
// script includes it too.
#pragma once

#define TALLISK_CHECK_VERSION_MAJOR 1
#define TALLISK_CHECK_VERSION_MINOR 3
#define TALLISK_CHECK_VERSION_PATCH 0
#define TALLISK_CHECK_VERSION_BUILD 0

// The same version as the version block's fixed numbers and as its text
// ("1.3.0.0"); windres, like the compiler, joins adjacent string literals.
#define TALLISK_CHECK_FIXED_VERSION \
    TALLISK_CHECK_VERSION_MAJOR, TALLISK_CHECK_VERSION_MINOR, TALLISK_CHECK_VERSION_PATCH, TALLISK_CHECK_VERSION_BUILD
#define TALLISK_CHECK_STRINGIZE_(x) #x
#define TALLISK_CHECK_STRINGIZE(x) TALLISK_CHECK_STRINGIZE_(x)
#define TALLISK_CHECK_VERSION_TEXT                                                                  \
    TALLISK_CHECK_STRINGIZE(TALLISK_CHECK_VERSION_MAJOR) "." TALLISK_CHECK_STRINGIZE(TALLISK_CHECK_VERSION_MINOR) \
    "." TALLISK_CHECK_STRINGIZE(TALLISK_CHECK_VERSION_PATCH) "." TALLISK_CHECK_STRINGIZE(TALLISK_CHECK_VERSION_BUILD)
