// What tallisk-check needs from the process around the check: its standard
// streams, the system's words for an error, the computer's name and the
// date. Windows provides one implementation, the unit tests a scripted one.
// (The run's time is the deadline's: deadline/deadline.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>


enum class StandardStream { Output, Error };

// A moment in UTC, to the second.
struct UtcTime {
    int year;
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;
    int minute;
    int second;
};

// "2026-12-16T04:48:20Z": ISO 8601, UTC.
std::u16string Iso8601(const UtcTime& time);

// Seconds since 1970-01-01 00:00:00 UTC (Unix time), by the Gregorian
// calendar alone: no time zone or C library clock is consulted.
std::int64_t SecondsSince1970(const UtcTime& time);

class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;

    // Writes text in full; 0, or the Windows error that stopped it. A process
    // started without the stream (no handle at all) has nobody to tell,
    // which is not a failure.
    virtual std::uint32_t Write(StandardStream stream, std::u16string_view text) = 0;
    // The system's message for a Windows error, on one line; empty when it
    // has none.
    virtual std::u16string ErrorMessage(std::uint32_t error) const = 0;
    // The NetBIOS name; none when the system would not tell it.
    virtual std::optional<std::u16string> ComputerName() const = 0;
    virtual UtcTime Now() const = 0;
};
