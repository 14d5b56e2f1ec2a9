// --format nagios: one status line in the monitoring-plugin convention that
// Nagios, Icinga, Naemon and the Windows agents running such checks read,
// ending in a line feed alone, as plugin output does:
//
//   TALLISK OK - 8 releases checked, no problem found | problems=0;;1;0 checked=8;;;0
//   TALLISK CRITICAL - 2006.5: 5 problems, 7.3: 1 problem | problems=2;;1;0 checked=8;;;0
//   TALLISK UNKNOWN - <why the check could not run>
//
// problems counts the releases with a problem (critical from 1), checked
// the releases checked; each release named counts its report's problem
// lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release_check.h"

// OK or CRITICAL for these inspections; whenNoneChecked is the phrase an OK
// line gives when there are none (an --installed run on a machine without
// any release).
std::u16string NagiosStatus(const std::vector<ReleaseInspection>& inspections, std::u16string_view whenNoneChecked);

// UNKNOWN, without performance data: nothing was measured. A '|' in reason
// (say, from an argument it quotes) becomes '/', so that no part of it is
// taken for performance data.
std::u16string NagiosUnknown(std::u16string_view reason);
