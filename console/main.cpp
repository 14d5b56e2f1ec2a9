// tallisk-check: the release check for scripts, remote sessions and
// monitoring. Prints the same report text as the dialog (or JSON, or a
// monitoring status line) and tells through its exit status whether any
// problem was found.
#include <windows.h>

#include <string_view>
#include <vector>

#include "check_run.h"
#include "tool_run.h"
#include "win32_console_host.h"
#include "win32_system_access.h"

int wmain(int argc, wchar_t* argv[]) {
    // A recorded folder on a drive that is not ready must fail its test
    // quietly: a system prompt would stall an unattended or remote run.
    QuietenDriveErrors();

    std::vector<std::u16string_view> arguments;
    try {
        for (int i = 1; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    } catch (...) {
        return kExitFailure;  // no memory even for the argument list
    }
    Win32ConsoleHost host;
    return RunTool(arguments, ThisMachine(), host);
}
