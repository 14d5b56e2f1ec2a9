#include "run/deadline.h"

Deadline::Deadline(const ConsoleHost& clock, std::uint32_t seconds)
    : clock_(clock), seconds_(seconds), spentAtStart_(clock.MillisecondsSinceStart()), startTicks_(clock.Ticks()) {}

std::uint32_t Deadline::MillisecondsLeft(std::uint32_t grace) const {
    // Unsigned subtraction is taken modulo 2^32, as the tick count wraps
    // (every 49.7 days): the difference holds across the wrap.
    const std::uint32_t elapsed = clock_.Ticks() - startTicks_;
    const std::uint64_t spent = std::uint64_t{spentAtStart_} + elapsed;
    const std::uint64_t allowed = std::uint64_t{seconds_} * 1000 + grace;
    return spent >= allowed ? 0 : static_cast<std::uint32_t>(allowed - spent);
}
