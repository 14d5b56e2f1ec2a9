// The event a run reports in the Windows Event Log (--event-log): its ID
// and type say the exit status the text and JSON forms give, whatever form
// was asked for; its two strings are a one-line summary and the text
// report, each cut to fit the log.
//
//   4000 no problem found           Information
//   4001 a problem found            Error
//   4002 a usage error              Error
//   4003 the output not written     Error
//   4004 something not checked      Warning
//
// The message table of tallisk-check.exe (console/event_messages.mc) holds
// one message per ID, %1 the summary and %2 the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/nagios_line.h"
#include "host/event_log.h"
#include "model/exit_status.h"

struct RunReport;

inline constexpr std::uint32_t kFirstEventId = 4000;

// ReportEventW refuses an insertion string longer than 31,839 characters
// (UTF-16 units) since Windows Vista, and 32,000 before.
inline constexpr std::size_t kEventStringUnits = 31839;
// The strings of one event together, their terminating zeros included, in
// bytes. A classic event record holds header, source and computer names,
// strings and data; Windows Server 2003 refuses a record that is too large
// with ERROR_INVALID_PARAMETER (documented there as raw data over 261,991
// bytes, a record of 256 KiB), and older releases are said to refuse
// records near 64 KiB, which no documentation here confirms or rules out.
// 60 KiB of strings keeps the whole record under 64 KiB, with 4 KiB for the
// 56-byte header and the names, on every release, at no cost: its 30,000
// characters of report are far more than a run writes.
inline constexpr std::size_t kEventStringsBytes = 61440;
// The summary is a line to read in a list of events: it keeps what a
// monitoring line keeps, 1,023 bytes of UTF-8.
inline constexpr std::size_t kEventSummaryBytes = kLongestLineBytes;

// The summary of a run that reached its verdict: the monitoring line's
// status, within kEventSummaryBytes, cut after a whole name.
std::u16string VerdictSummary(const RunReport& report);

// The event of a run that exits with status (of the text and JSON forms):
// summary cut with "..." to kEventSummaryBytes, report cut at a whole
// line (WholeLinesWithin) so that both fit kEventStringUnits each and
// kEventStringsBytes together.
LoggedEvent RunEvent(ExitStatus status, std::u16string_view summary, std::u16string_view report);
