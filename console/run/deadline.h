// The run's deadline: --timeout seconds counted from the creation of the
// process, so that the time Windows took to start it counts too. The time
// already spent is read from the wall clock once, as the run starts; from
// then on only the system's tick count is read, which no clock change
// moves, so a clock set forward or back neither ends the wait early nor
// lengthens it.
#pragma once

#include <cstdint>

#include "host/console_host.h"

class Deadline {
public:
    Deadline(const ConsoleHost& clock, std::uint32_t seconds);

    std::uint32_t Seconds() const { return seconds_; }
    // The milliseconds left until the deadline and grace milliseconds past
    // it; 0 once that has passed.
    std::uint32_t MillisecondsLeft(std::uint32_t grace = 0) const;
    // The milliseconds from the creation of the process until now.
    std::uint32_t MillisecondsSpent() const;

private:
    const ConsoleHost& clock_;
    std::uint32_t seconds_;
    std::uint32_t spentAtStart_;  // milliseconds from the process's creation to startTicks_
    std::uint32_t startTicks_;
};
