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
// keeps a piece of each of its parts (the releases with problems, what was
// not checked), each ending after the last of its names that fits with
// "and N more", N counting that part's names left out. The line for a run
// is written by NagiosOutput (output_format.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/name_list.h"

struct RunReport;

// The most bytes of UTF-8 a line may take, its line end included: NRPE 2
// and common Windows agents keep 1,024 bytes of a plugin's output, their
// own terminating zero included.
inline constexpr std::size_t kLongestLineBytes = 1023;

// The service every line names, how an UNKNOWN line opens (whole, for the
// failure path that must not allocate), and how every monitoring line ends.
inline constexpr std::u16string_view kNagiosService = u"TALLISK";
inline constexpr std::u16string_view kNagiosUnknownPrefix = u"TALLISK UNKNOWN - ";
static_assert(kNagiosUnknownPrefix.starts_with(kNagiosService));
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
