// The console checker's version, shared by its code and its resource script
// (so definitions only). The fixed version trails the text one by a build,
// as it does in the dialog's version block.
#pragma once

#define TALLISK_CHECK_VERSION_TEXT "1.0.3.0"
#define TALLISK_CHECK_FIXED_VERSION 1, 0, 2, 0
