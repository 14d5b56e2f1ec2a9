// Check All through CheckRelease against the same Windows calls made bare.
#pragma once

#include <string>

// The sample machine must be applied under root. Prints the medians and,
// last, check_all_ratio=<Check All / bare calls>. Returns the exit status.
int RunCheckAllBench(const std::u16string& root, int repetitions);
