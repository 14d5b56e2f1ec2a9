#include "run/deadline.h"

Deadline::Deadline(const ConsoleHost& clock, std::uint32_t seconds)
    : clock_(clock), seconds_(seconds), spentAtStart_(clock.MillisecondsSinceStart()), startTicks_(clock.Ticks()) {}

std::uint32_t Deadline::MillisecondsSpent() const {
    // Unsigned subtraction is taken modulo 2^32, as the tick count wraps
    // (every 49.7 days): the difference holds across the wrap.
    const std::uint32_t elapsed = clock_.Ticks() - startTicks_;
    return elapsed > UINT32_MAX - spentAtStart_ ? UINT32_MAX : spentAtStart_ + elapsed;
}

std::uint32_t Deadline::MillisecondsLeft(std::uint32_t grace) const {
    const std::uint64_t spent = MillisecondsSpent();
    const std::uint64_t allowed = std::uint64_t{seconds_} * 1000 + grace;
    return spent >= allowed ? 0 : static_cast<std::uint32_t>(allowed - spent);
}
