// tallisk-bench: the benchmarks and the repetition check, run under Wine by
// scripts/bench.sh and tests/wine/test_leaks.py.
//
//   tallisk-bench check-all ROOT [REPETITIONS]
//   tallisk-bench startup APP_EXE BASELINE_EXE [RUNS]
//   tallisk-bench leaks ROOT [RUNS] [--inject=key|block]
//   tallisk-bench clipboard-leaks [RUNS] [--inject=block]
//
// ROOT is where the sample machine was applied (tallisk-fixture.exe
// apply-sample ROOT). Figures are printed as name=value lines; a run that
// completes ends with the line "tallisk-bench: done".
#include <windows.h>

#include <cwchar>
#include <exception>
#include <string>
#include <vector>

#include "check_all_bench.h"
#include "figures.h"
#include "leak_check.h"
#include "quiet_drive_errors.h"
#include "startup_bench.h"
#include "win32_system_access.h"

namespace {

constexpr int kUsage = 2;

int Usage() {
    PrintNote(
        "usage: tallisk-bench check-all ROOT [REPETITIONS] | startup APP_EXE BASELINE_EXE [RUNS] |\n"
        "       leaks ROOT [RUNS] [--inject=key|block] | clipboard-leaks [RUNS] [--inject=block]");
    return kUsage;
}

std::u16string Utf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// A positive count, or fallback when the argument is absent; 0 when malformed.
int Count(const std::vector<std::wstring>& args, std::size_t index, int fallback) {
    if (index >= args.size() || args[index].rfind(L"--", 0) == 0) return fallback;
    wchar_t* end = nullptr;
    const long value = std::wcstol(args[index].c_str(), &end, 10);
    return *end == L'\0' && value > 0 && value <= 1000000 ? static_cast<int>(value) : 0;
}

bool ParseFault(const std::vector<std::wstring>& args, InjectedFault& fault) {
    fault = InjectedFault::None;
    for (const std::wstring& arg : args) {
        if (arg.rfind(L"--", 0) != 0) continue;
        if (arg == L"--inject=key") {
            fault = InjectedFault::KeyLeak;
        } else if (arg == L"--inject=block") {
            fault = InjectedFault::BlockLeak;
        } else {
            return false;
        }
    }
    return true;
}

int Dispatch(const std::vector<std::wstring>& args) {
    if (args.empty()) return Usage();
    const std::wstring& mode = args[0];
    InjectedFault fault = InjectedFault::None;
    if (!ParseFault(args, fault)) return Usage();

    if (mode == L"check-all" && args.size() >= 2 && fault == InjectedFault::None) {
        const int repetitions = Count(args, 2, 1000);
        return repetitions > 0 ? RunCheckAllBench(Utf16(args[1]), repetitions) : Usage();
    }
    if (mode == L"startup" && args.size() >= 3 && fault == InjectedFault::None) {
        const int runs = Count(args, 3, 25);
        return runs > 0 ? RunStartupBench(args[1], args[2], runs) : Usage();
    }
    if (mode == L"leaks" && args.size() >= 2) {
        const int runs = Count(args, 2, 2000);
        return runs > 1 ? RunCheckAllLeakCheck(Utf16(args[1]), runs, fault) : Usage();
    }
    if (mode == L"clipboard-leaks" && fault != InjectedFault::KeyLeak) {
        const int runs = Count(args, 1, 500);
        return runs > 1 ? RunClipboardLeakCheck(runs, fault) : Usage();
    }
    return Usage();
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    InitFigures();
    // Folder queries on a drive that is not ready fail quietly, as in the app.
    QuietenDriveErrors();
    try {
        const int status = Dispatch(std::vector<std::wstring>(argv + 1, argv + argc));
        if (status == 0) PrintNote("tallisk-bench: done");
        return status;
    } catch (const std::exception& error) {
        PrintNote(std::string("tallisk-bench: error: ") + error.what());
    }
    return 1;
}
