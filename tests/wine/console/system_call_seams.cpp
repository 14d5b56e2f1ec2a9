// The console's Windows pieces with some of their system calls replaced:
// this program defines the import slots those calls go through
// (__imp_NAME), so the linker takes these instead of the system's, and
// what the calls are given and answer is the test's own. Run under Wine,
// where the rest is the system's.
//
// Prints a PASS or FAIL line per case and "N passed, N failed" as the very
// last line; exits 0 only if all passed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "deadline/deadline.h"
#include "helper/helper_start.h"
#include "helper/win32_helper_conversation.h"
#include "tally.h"

namespace {

// --- The replaced calls and what they saw.

struct StartCall {
    int count = 0;
    std::wstring application;
    std::wstring commandLine;
    BOOL inheritHandles = FALSE;
    DWORD flags = 0;
    std::wstring folder;
    STARTUPINFOW startup{};
};
StartCall g_start;
constexpr DWORD kRefusedStart = ERROR_NOT_ENOUGH_QUOTA;

BOOL WINAPI RecordedStart(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                          BOOL inheritHandles, DWORD flags, LPVOID, LPCWSTR folder, LPSTARTUPINFOW startup,
                          LPPROCESS_INFORMATION) {
    ++g_start.count;
    g_start.application = application != nullptr ? application : L"";
    g_start.commandLine = commandLine != nullptr ? commandLine : L"";
    g_start.inheritHandles = inheritHandles;
    g_start.flags = flags;
    g_start.folder = folder != nullptr ? folder : L"";
    if (startup != nullptr) g_start.startup = *startup;
    SetLastError(kRefusedStart);
    return FALSE;
}

// The machine's clocks as the test sets them: the tick count, the wall
// clock and the process's creation, both in 100 ns units.
struct Clocks {
    DWORD ticks = 0;
    ULONGLONG wall = 0;
    ULONGLONG created = 0;
};
Clocks g_clocks;

FILETIME AsFileTime(ULONGLONG units) {
    return {static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

DWORD WINAPI FakeTickCount() { return g_clocks.ticks; }

void WINAPI FakeWallClock(LPFILETIME now) { *now = AsFileTime(g_clocks.wall); }

BOOL WINAPI FakeProcessTimes(HANDLE, LPFILETIME created, LPFILETIME exited, LPFILETIME kernel, LPFILETIME user) {
    *created = AsFileTime(g_clocks.created);
    *exited = *kernel = *user = AsFileTime(0);
    return TRUE;
}

}  // namespace

extern "C" {
decltype(&CreateProcessW) __imp_CreateProcessW = RecordedStart;
decltype(&GetTickCount) __imp_GetTickCount = FakeTickCount;
decltype(&GetSystemTimeAsFileTime) __imp_GetSystemTimeAsFileTime = FakeWallClock;
decltype(&GetProcessTimes) __imp_GetProcessTimes = FakeProcessTimes;
}

namespace {

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

constexpr ULONGLONG kUnitsPerMillisecond = 10000;
constexpr ULONGLONG kHour = 3600ULL * 1000 * kUnitsPerMillisecond;

// The helper is started exactly as HelperStartFor says, with only its own
// handles, in the system folder.
void HelperStartsAsHelperStartForSays(Tally& tally) {
    g_clocks = {1000, 200 * kHour, 200 * kHour};
    const SystemClock clock;
    const Deadline deadline(clock, 5);
    const HelperReply reply = AskHelper("request", 8, deadline, Allowance::None);

    wchar_t program[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH + 1);
    const HelperStart expected = HelperStartFor(std::u16string_view(reinterpret_cast<const char16_t*>(program), length));
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);

    tally.Check(g_start.count == 1, "the helper is started once", std::to_string(g_start.count) + " starts");
    tally.Check(g_start.flags == expected.creationFlags, "with HelperStartFor's creation flags",
                "got " + std::to_string(g_start.flags) + ", HelperStartFor gives " +
                    std::to_string(expected.creationFlags));
    tally.Check(g_start.commandLine == reinterpret_cast<const wchar_t*>(expected.commandLine.c_str()),
                "with HelperStartFor's command line", Narrow(g_start.commandLine));
    tally.Check(g_start.application == program, "as this very program", Narrow(g_start.application));
    tally.Check(g_start.folder == system, "in the system folder", Narrow(g_start.folder));
    const bool ownHandles = (g_start.startup.dwFlags & STARTF_USESTDHANDLES) != 0 &&
                            g_start.startup.hStdInput != GetStdHandle(STD_INPUT_HANDLE) &&
                            g_start.startup.hStdOutput != GetStdHandle(STD_OUTPUT_HANDLE) &&
                            g_start.startup.hStdError != GetStdHandle(STD_ERROR_HANDLE);
    tally.Check(g_start.inheritHandles == TRUE && ownHandles, "with its own standard handles, not this process's");
    tally.Check(reply.notStarted == kRefusedStart && reply.answer.empty(), "a refused start is reported with its error",
                std::to_string(reply.notStarted));
}

// The deadline runs on the tick count: the wall clock set back or forward
// during a run moves it not at all, and the count's wrap is no end.
void TheDeadlineRunsOnTicksWhateverTheWallClockDoes(Tally& tally) {
    // The process began 700 ms ago by the wall clock; the tick count is
    // about to wrap.
    g_clocks = {0xFFFFFF00u, 300 * kHour + 700 * kUnitsPerMillisecond, 300 * kHour};
    const SystemClock clock;
    const Deadline deadline(clock, 3);
    const std::uint32_t endTick = deadline.EndTick(Allowance::None);
    const auto left = [&] { return deadline.MillisecondsLeft(Allowance::None); };

    tally.Check(left() == 2300, "the time spent before the start counts", std::to_string(left()));
    tally.Check(endTick == static_cast<std::uint32_t>(0xFFFFFF00u + 2300), "the helper's end tick is past the wrap",
                std::to_string(endTick));
    g_clocks.ticks += 1000;
    g_clocks.wall -= kHour;
    tally.Check(left() == 1300, "the wall clock set back an hour changes nothing", std::to_string(left()));
    g_clocks.ticks += 1000;
    g_clocks.wall += 24 * kHour;
    tally.Check(left() == 300, "nor set forward a day", std::to_string(left()));
    const Deadline helper = Deadline::AtTick(clock, endTick);
    tally.Check(helper.MillisecondsLeft(Allowance::None) == 300, "the helper's deadline ends with the run's",
                std::to_string(helper.MillisecondsLeft(Allowance::None)));
    g_clocks.ticks += 300;
    tally.Check(left() == 0 && helper.MillisecondsLeft(Allowance::None) == 0, "and both end on the tick count",
                std::to_string(left()));
}

}  // namespace

int wmain() {
    Tally tally;
    HelperStartsAsHelperStartForSays(tally);
    TheDeadlineRunsOnTicksWhateverTheWallClockDoes(tally);
    return tally.Summarise();
}
