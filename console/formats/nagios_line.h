// --format nagios: one status line in the monitoring-plugin convention that
// Nagios, Icinga, Naemon and the Windows agents running such checks read,
// ending in a line feed alone, as plugin output does:
//
//   TALLISK OK - 8 releases checked, no problem found | problems=0;;0;0 checked=8;;;0 unchecked=0;0;;0
//   TALLISK WARNING - not checked: setup record ASPENPLUS390 (32-bit view) ... | ...
//   TALLISK CRITICAL - 2006.5: 5 problems, 7.3: 1 problem | problems=2;;0;0 checked=8;;;0 unchecked=0;0;;0
//   TALLISK UNKNOWN - <why the check could not run>
//
// problems counts the releases with a problem (critical above 0), checked
// the releases checked, unchecked the unknown setup records, the values
// whose folder query got no answer and a list of setup records that could
// not be read (warning above 0); each release named counts its report's
// problem lines. Every line, its line feed included, takes at most 1,023
// bytes of UTF-8, what agents keep whole: a status text that would not fit
// ends after the last name that does, with "and N more". The line for a
// run is written by NagiosOutput (output_format.h).
#pragma once

#include <string>
#include <string_view>

#include "model/name_list.h"

struct RunReport;

// How an UNKNOWN line opens, and how every monitoring line ends.
inline constexpr std::u16string_view kNagiosUnknownPrefix = u"TALLISK UNKNOWN - ";
inline constexpr std::u16string_view kNagiosLineEnd = u"\n";

// What a run's line says after its state, without the performance data:
// "8 releases checked, no problem found", "2006.5: 5 problems, 7.3: 1
// problem", "not checked: ..."; also the summary of the run's event
// (formats/run_event.h).
NameList StatusPhrase(const RunReport& report);

// UNKNOWN, without performance data: nothing was measured. A '|' in reason
// (say, from an argument it quotes) becomes '/', so that no part of it is
// taken for performance data; a reason too long for the line is cut,
// ending in "..."
std::u16string NagiosUnknown(std::u16string_view reason);
