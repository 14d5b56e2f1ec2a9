#include "deadline/deadline.h"

#include "small_division.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// How far past the deadline (or, below 0, how long before it) a wait with
// allowance may last.
constexpr std::int64_t AllowanceMs(Allowance allowance) {
    switch (allowance) {
    case Allowance::None:
        return 0;
    case Allowance::OutputFile:
    case Allowance::Event:
        return 300;
    case Allowance::OutputFileInHelper:
        return 300 - 50;
    case Allowance::FoldersBeforeOutputFile:
        return -std::int64_t{kOutputFileReserveMs};
    }
    return 0;
}

// The milliseconds from the process's creation to where allowance ends.
constexpr std::uint64_t Allowed(std::uint64_t limit, Allowance allowance) {
    const std::int64_t allowed = static_cast<std::int64_t>(limit) + AllowanceMs(allowance);
    return allowed > 0 ? static_cast<std::uint64_t>(allowed) : 0;
}

}  // namespace

Deadline::Deadline(const RunClock& clock, std::uint32_t seconds, std::uint32_t spentAtStart, std::uint32_t startTicks,
                   std::uint64_t limit)
    : clock_(clock), seconds_(seconds), spentAtStart_(spentAtStart), startTicks_(startTicks), limit_(limit) {}

Deadline::Deadline(const RunClock& clock, std::uint32_t seconds)
    : Deadline(clock, seconds, clock.MillisecondsSinceStart(), clock.Ticks(), std::uint64_t{seconds} * 1000) {}

Deadline Deadline::AtTick(const RunClock& clock, std::uint32_t endTick) {
    const std::uint32_t now = clock.Ticks();
    // The difference is taken modulo 2^32, across the wrap; as a signed
    // number it tells a tick already past from one to come, since no run
    // lasts anywhere near 2^31 ms (24.8 days).
    const auto ahead = static_cast<std::int32_t>(endTick - now);
    return Deadline(clock, 0, 0, now, ahead > 0 ? static_cast<std::uint64_t>(ahead) : 0);
}

std::uint32_t Deadline::MillisecondsSpent() const {
    // Unsigned subtraction is taken modulo 2^32, as the tick count wraps
    // (every 49.7 days): the difference holds across the wrap.
    const std::uint32_t elapsed = clock_.Ticks() - startTicks_;
    return elapsed > UINT32_MAX - spentAtStart_ ? UINT32_MAX : spentAtStart_ + elapsed;
}

std::uint32_t Deadline::MillisecondsLeft(Allowance allowance) const {
    const std::uint64_t spent = MillisecondsSpent();
    const std::uint64_t allowed = Allowed(limit_, allowance);
    return spent >= allowed ? 0 : static_cast<std::uint32_t>(allowed - spent);
}

std::uint32_t Deadline::EndTick(Allowance allowance) const {
    // Counted from the tick count at the start, where the process had
    // already spent spentAtStart_.
    return static_cast<std::uint32_t>(startTicks_ + Allowed(limit_, allowance) - spentAtStart_);
}

Deadline Deadline::Until(Allowance allowance) const {
    return Deadline(clock_, seconds_, spentAtStart_, startTicks_, Allowed(limit_, allowance));
}

#ifdef _WIN32

namespace {

constexpr std::uint16_t kFileTimeUnitsPerMillisecond = 10000;  // of 100 ns

ULONGLONG FileTimeUnits(const FILETIME& time) {
    return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

}  // namespace

std::uint32_t SystemClock::MillisecondsSinceStart() const {
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    GetSystemTimeAsFileTime(&now);
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const ULONGLONG createdUnits = FileTimeUnits(created);
    const ULONGLONG nowUnits = FileTimeUnits(now);
    // A clock set back since the start leaves nothing spent.
    if (nowUnits <= createdUnits) return 0;
    std::uint64_t spent = nowUnits - createdUnits;
    DivideInPlace(spent, kFileTimeUnitsPerMillisecond);
    return spent > MAXDWORD ? MAXDWORD : static_cast<DWORD>(spent);
}

std::uint32_t SystemClock::Ticks() const { return GetTickCount(); }

#endif
