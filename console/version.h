// The console checker's version, shared by its code and its resource script
// (so definitions only): the product's.
#pragma once

#include "../res/product_version.h"

#define TALLISK_CHECK_VERSION_TEXT TALLISK_VERSION_TEXT
#define TALLISK_CHECK_FIXED_VERSION TALLISK_FIXED_VERSION
