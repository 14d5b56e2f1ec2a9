// A whole machine's worth of setup records: one case for every catalogued
// release, in catalogue order, with sound and broken records side by side.
// All eight can be placed together under one root (each release keeps its
// folders below {root}\AspenTech\<label>), so "Check All" on such a machine
// gives every expected block in turn.
#pragma once

#include <string>
#include <vector>

#include "check_cases.h"

const std::vector<CheckCase>& SampleMachine();

// What "Check All" shows on the sample machine with its folders below root:
// each release's block in turn, each followed by an empty line.
std::u16string ExpectedCheckAll(const std::u16string& root);
