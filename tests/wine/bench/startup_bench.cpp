#include "startup_bench.h"

#include <windows.h>

#include <string>
#include <vector>

#include "figures.h"
#include "stopwatch.h"
#include "win32_handles.h"

namespace {

constexpr double kShowTimeoutMs = 30000;
constexpr DWORD kIdleTimeoutMs = 10000;
constexpr DWORD kCloseTimeoutMs = 10000;
constexpr int kWarmUp = 2;

// The visible dialog of the given process, if it has one yet.
HWND VisibleDialogOf(DWORD processId) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

struct Launch {
    bool started = false;
    std::string error;  // empty when the launch was measured
    double visibleMs = 0;
    double idleMs = 0;
    double closeMs = 0;
    double cpuMs = 0;  // the program's own processor time, start to end
    bool forcedClose = false;
};

Launch LaunchAndClose(const std::wstring& exe) {
    Launch launch;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    std::wstring commandLine = L"\"" + exe + L"\"";

    const Stopwatch watch;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &created)) {
        launch.error = "cannot start (error " + std::to_string(GetLastError()) + ")";
        return launch;
    }
    const UniqueHandle process(created.hProcess);
    const UniqueHandle thread(created.hThread);
    launch.started = true;

    HWND dialog = nullptr;
    // Waiting on the process for a millisecond at a time also notices a
    // program that ends without ever showing its dialog.
    while ((dialog = VisibleDialogOf(created.dwProcessId)) == nullptr) {
        if (WaitForSingleObject(process.get(), 1) == WAIT_OBJECT_0) {
            launch.error = "ended before showing its dialog";
            return launch;
        }
        if (watch.ElapsedMilliseconds() > kShowTimeoutMs) {
            TerminateProcess(process.get(), 1);
            launch.error = "showed no dialog within 30 s";
            return launch;
        }
    }
    launch.visibleMs = watch.ElapsedMilliseconds();
    const DWORD idle = WaitForInputIdle(process.get(), kIdleTimeoutMs);
    launch.idleMs = watch.ElapsedMilliseconds();
    if (idle != 0) launch.error = "did not become idle (" + std::to_string(idle) + ")";

    const Stopwatch closing;
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.get(), kCloseTimeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), kCloseTimeoutMs);
        launch.forcedClose = true;
    }
    launch.closeMs = closing.ElapsedMilliseconds();
    FILETIME createdAt, endedAt, kernel, user;
    if (GetProcessTimes(process.get(), &createdAt, &endedAt, &kernel, &user)) {
        auto ms = [](const FILETIME& time) {
            return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e4;
        };
        launch.cpuMs = ms(kernel) + ms(user);
    }
    return launch;
}

struct Series {
    const char* name;
    const std::wstring& exe;
    std::vector<double> visible, idle, close, cpu;
    int forcedCloses = 0;
    int retries = 0;
};

// Under load Wine now and then fails to create a process at all (error
// 1359); such a launch is tried again rather than ending the run.
constexpr int kStartAttempts = 3;

bool Measure(Series& series, bool record) {
    Launch launch = LaunchAndClose(series.exe);
    for (int attempt = 1; !launch.started && attempt < kStartAttempts; ++attempt) {
        ++series.retries;
        launch = LaunchAndClose(series.exe);
    }
    if (!launch.error.empty()) {
        PrintNote(std::string("startup: error: ") + series.name + " " + launch.error);
        return false;
    }
    if (launch.forcedClose) ++series.forcedCloses;
    if (record) {
        series.visible.push_back(launch.visibleMs);
        series.idle.push_back(launch.idleMs);
        series.close.push_back(launch.closeMs);
        series.cpu.push_back(launch.cpuMs);
    }
    return true;
}

void PrintSeries(const Series& series) {
    const std::string p = std::string("startup_") + series.name + "_";
    PrintFigure((p + "visible_median_ms").c_str(), Median(series.visible), 1);
    PrintFigure((p + "p10_ms").c_str(), Quantile(series.idle, 0.1), 1);
    PrintFigure((p + "median_ms").c_str(), Median(series.idle), 1);
    PrintFigure((p + "p90_ms").c_str(), Quantile(series.idle, 0.9), 1);
    PrintFigure((p + "close_median_ms").c_str(), Median(series.close), 1);
    PrintFigure((p + "cpu_median_ms").c_str(), Median(series.cpu), 1);
    PrintCount((p + "forced_closes").c_str(), series.forcedCloses);
    PrintCount((p + "start_retries").c_str(), series.retries);
}

}  // namespace

int RunStartupBench(const std::wstring& app, const std::wstring& baseline, int runs) {
    Series appSeries{"app", app, {}, {}, {}, {}};
    Series baselineSeries{"baseline", baseline, {}, {}, {}, {}};
    for (int i = 0; i < kWarmUp; ++i) {
        if (!Measure(appSeries, false) || !Measure(baselineSeries, false)) return 1;
    }
    std::vector<double> pairRatios;
    for (int i = 0; i < runs; ++i) {
        // Alternate which program goes first.
        Series& first = i % 2 == 0 ? appSeries : baselineSeries;
        Series& second = i % 2 == 0 ? baselineSeries : appSeries;
        if (!Measure(first, true) || !Measure(second, true)) return 1;
        // Neighbouring launches share the machine's load of the moment.
        pairRatios.push_back(appSeries.idle.back() / baselineSeries.idle.back());
    }
    PrintCount("startup_runs", runs);
    PrintSeries(appSeries);
    PrintSeries(baselineSeries);
    PrintFigure("startup_extra_ms", Median(appSeries.idle) - Median(baselineSeries.idle), 1);
    PrintFigure("startup_pair_ratio_median", Median(pairRatios));
    PrintFigure("startup_ratio", Median(appSeries.idle) / Median(baselineSeries.idle));
    return 0;
}
