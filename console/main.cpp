// tallisk-check: the release check for scripts, remote sessions and
// monitoring. Prints the same report text as the dialog, or the same verdict
// in another form (a JSON document, a monitoring status line, Prometheus
// metrics, a JUnit test suite), and tells through its exit status whether
// any problem was found. Started with the helper's switch alone, it is its
// own folder helper instead (helper/win32_folder_helper.h).
#include <windows.h>

#include <string_view>
#include <vector>

#include "deadline/deadline.h"
#include "helper/win32_folder_helper.h"
#include "helper/win32_folder_prober.h"
#include "helper/win32_report_file.h"
#include "host/win32_console_host.h"
#include "host/win32_event_log.h"
#include "run/tool_run.h"
#include "quiet_drive_errors.h"
#include "win32_system_access.h"

namespace {

// The caller learns that the report is complete when both streams close.
// They close now, not when the process has ended: ending may take longer.
void CloseStandardStreams() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    const auto close = [](HANDLE handle) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    };
    close(output);
    // One handle given for both is closed once.
    if (error != output) close(error);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    // A recorded folder on a drive that is not ready must fail its test
    // quietly: a system prompt would stall an unattended or remote run.
    QuietenDriveErrors();
    if (argc == 2 && reinterpret_cast<const char16_t*>(argv[1]) == kFolderHelperSwitch) return RunFolderHelper();

    std::vector<std::u16string_view> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    Win32ConsoleHost host;
    const SystemClock clock;
    Win32FolderProber folders;
    Win32ReportFile reportFile;
    Win32EventLog eventLog;
    const int status = RunTool(arguments, ThisMachine(), host, clock, folders, reportFile, eventLog);
    CloseStandardStreams();
    return status;
}
