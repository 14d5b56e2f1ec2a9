// tallisk-check: the release check for scripts and remote sessions. Prints
// the same report text as the dialog (or JSON) and tells through its exit
// status whether any problem was found.
#include <windows.h>

#include <new>
#include <string_view>
#include <vector>

#include "check_run.h"
#include "command_line.h"
#include "standard_stream.h"
#include "win32_system_access.h"

int wmain(int argc, wchar_t* argv[]) {
    // A recorded folder on a drive that is not ready must fail its test
    // quietly: a system prompt would stall an unattended or remote run.
    // SetErrorMode hands back the mode it replaces (XP has no GetErrorMode).
    const UINT inherited = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(inherited | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    try {
        std::vector<std::u16string_view> arguments;
        for (int i = 1; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));

        // Everything is built before anything is written, so a usage error
        // or a failure leaves standard output empty rather than partial.
        const RunResult result = RunCommand(ParseCommandLine(arguments), ThisMachine());
        const bool written = WriteStandard(StandardStream::Output, result.out);
        if (!WriteStandard(StandardStream::Error, result.err) || !written) return kExitFailure;
        return result.status;
    } catch (const std::bad_alloc&) {
        WriteStandard(StandardStream::Error, u"tallisk-check: out of memory\r\n");
    } catch (...) {
        WriteStandard(StandardStream::Error, u"tallisk-check: the check could not be completed\r\n");
    }
    return kExitFailure;
}
