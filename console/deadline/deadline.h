// The run's time, all of it in this one place: the deadline, --timeout
// seconds counted from the creation of the process (so that the time
// Windows took to start it counts too); every allowance a wait may take
// past it; and the clock they are read on. Every wait of the run, in this
// process or in a helper, asks a Deadline how long it may still wait.
//
// The time already spent is read from the wall clock once, as the run
// starts; from then on only the system's tick count is read, which no clock
// change moves, so a clock set forward or back neither ends a wait early nor
// lengthens it. The tick count is the machine's, shared by every process, so
// a helper is handed its deadline as the tick count at which it ends.
#pragma once

#include <cstdint>

// Where the run's time is read. Windows provides SystemClock(), the unit
// tests a scripted one.
class RunClock {
public:
    virtual ~RunClock() = default;
    // The milliseconds from the creation of this process until now, by the
    // wall clock (0 when the system would not tell).
    virtual std::uint32_t MillisecondsSinceStart() const = 0;
    // The system's millisecond tick count, moved by no clock change; it
    // wraps every 49.7 days.
    virtual std::uint32_t Ticks() const = 0;
};

// What a wait is for, and so how far past the deadline it may last.
enum class Allowance {
    // Until the deadline itself: the folders' answers; and a helper's own
    // time, which already includes what it was allowed.
    None,
    // Writing the report file: 0.3 s past the deadline, as the run awaits
    // the helper's answer.
    OutputFile,
    // The helper's own time for the report file: 50 ms less, so that an
    // answer it sends in time arrives in time.
    OutputFileInHelper,
    // Reporting the run's event (--event-log), after the report is written:
    // the same end as the output file's, so that the whole run, event
    // included, is over 0.3 s past the deadline.
    Event,
    // The folders' answers when the report file is still to be written:
    // until kOutputFileReserveMs before the deadline, so that the report
    // file keeps that reserve and its allowance past the deadline, however
    // long the folders keep the run waiting.
    FoldersBeforeOutputFile,
};

// What the folders leave to writing the report file: starting a helper,
// creating, writing, flushing and renaming on a loaded machine.
inline constexpr std::uint32_t kOutputFileReserveMs = 500;

class Deadline {
public:
    // The run's deadline: seconds after the creation of the process.
    Deadline(const RunClock& clock, std::uint32_t seconds);
    // A helper's deadline, at the tick count endTick handed to it.
    static Deadline AtTick(const RunClock& clock, std::uint32_t endTick);

    // The run's --timeout (0 for a helper's deadline).
    std::uint32_t Seconds() const { return seconds_; }
    // The milliseconds from the creation of the process until now.
    std::uint32_t MillisecondsSpent() const;
    // The milliseconds a wait with allowance may still last; 0 once that
    // has passed.
    std::uint32_t MillisecondsLeft(Allowance allowance = Allowance::None) const;
    // The tick count at which a wait with allowance must be over, to hand to
    // a helper.
    std::uint32_t EndTick(Allowance allowance) const;
    // This deadline moved to where allowance ends: the deadline a wait with
    // that allowance keeps, for a part of the run that knows no allowance.
    Deadline Until(Allowance allowance) const;

private:
    Deadline(const RunClock& clock, std::uint32_t seconds, std::uint32_t spentAtStart, std::uint32_t startTicks,
             std::uint64_t limit);

    const RunClock& clock_;
    std::uint32_t seconds_;
    std::uint32_t spentAtStart_;  // milliseconds from the process's creation to startTicks_
    std::uint32_t startTicks_;
    std::uint64_t limit_;         // milliseconds from the process's creation to the deadline
};

#ifdef _WIN32
// This machine's clock: the process's creation time and GetTickCount.
class SystemClock final : public RunClock {
public:
    std::uint32_t MillisecondsSinceStart() const override;
    std::uint32_t Ticks() const override;
};
#endif
