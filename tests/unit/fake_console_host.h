// Scripted surroundings for tallisk-check: standard streams that collect
// what is written or fail with a chosen Windows error, a fixed computer
// name, a clock that stands still, a report file kept in memory, and an
// event log that keeps what is reported or fails with a chosen error.
#pragma once

#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "deadline/deadline.h"
#include "helper/report_file.h"
#include "host/console_host.h"
#include "host/event_log.h"

class FakeConsoleHost final : public ConsoleHost, public RunClock, public ReportFile, public EventLog {
public:
    std::uint32_t Write(StandardStream stream, std::u16string_view text) override {
        if (text.empty()) return 0;
        const bool output = stream == StandardStream::Output;
        if (!output && errorWriteRunsOutOfMemory) throw std::bad_alloc();
        if (const std::uint32_t failure = output ? outputFailure : errorFailure) return failure;
        (output ? out : err).append(text);
        return 0;
    }
    std::u16string ErrorMessage(std::uint32_t error) const override {
        if (error == kAccessDenied) return u"Access is denied.";
        return error == kDiskFull ? u"There is not enough space on the disk." : u"";
    }
    std::optional<std::u16string> ComputerName() const override { return computer; }
    UtcTime Now() const override { return now; }
    std::uint32_t MillisecondsSinceStart() const override { return spentAtStart; }
    std::uint32_t Ticks() const override { return ticks; }
    std::uint32_t Replace(const std::u16string& path, std::u16string_view text, const Deadline& deadline) override {
        fileTimes.push_back(deadline.MillisecondsLeft(Allowance::OutputFile));
        if (fileFailure) return fileFailure;
        files[path] = text;
        return 0;
    }

    std::uint32_t Report(const LoggedEvent& event, const Deadline& deadline) override {
        eventTimes.push_back(deadline.MillisecondsLeft(Allowance::Event));
        if (eventFailure) return eventFailure;
        events.push_back(event);
        return 0;
    }

    static constexpr std::uint32_t kDiskFull = 112;
    static constexpr std::uint32_t kAccessDenied = 5;

    std::u16string out;
    std::u16string err;
    std::uint32_t outputFailure = 0;  // the error every write to standard output fails with
    std::uint32_t errorFailure = 0;
    bool errorWriteRunsOutOfMemory = false;  // as encoding the line for standard error would
    std::optional<std::u16string> computer = u"WS-0042";
    mutable UtcTime now{2026, 12, 16, 4, 5, 6};
    std::map<std::u16string, std::u16string> files;  // what Replace wrote, by path
    std::uint32_t fileFailure = 0;                    // the error every Replace fails with
    std::vector<std::uint32_t> fileTimes;             // the time each Replace was given
    std::vector<LoggedEvent> events;                  // what Report reported
    std::uint32_t eventFailure = 0;                   // the error every Report fails with
    std::vector<std::uint32_t> eventTimes;            // the time each Report was given
    std::uint32_t spentAtStart = 0;                   // the clock: ms from the process's creation
    std::uint32_t ticks = 0;                          // the tick count, still
};
