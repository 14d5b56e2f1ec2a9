// dialog_driver: remote control of a running dialog for the tests.
//
//   dialog_driver [--caption TEXT] [--timeout MS] COMMAND [ARGS...]
//
// Prints one line of JSON with the command's result, then a status line,
// "dialog_driver: ok" or "dialog_driver: failed". A caller must require the
// ok line: under Wine a crashed program can still end with status 0.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <exception>

#include "commands.h"
#include "json.h"

namespace driver {

namespace {

struct Command {
    const wchar_t* name;
    int minArgs;
    const wchar_t* usage;
    std::string (*run)(const Options&, const Arguments&);
};

constexpr Command kCommands[] = {
    {L"wait", 0, L"wait: until the dialog is visible and idle", Wait},
    {L"gone", 0, L"gone: until no dialog has the caption", Gone},
    {L"state", 0, L"state: list, controls, focus, placement, results", State},
    {L"select", 1, L"select INDEX [--silent]: choose a list entry (-1: none)", Select},
    {L"click", 1, L"click ID [--post]: press a button", Click},
    {L"focus", 1, L"focus ID: move the focus to a control", Focus},
    {L"key", 1, L"key VK [ID]: press a key in the focused control (or ID)", Key},
    {L"results", 0, L"results: the results box text", Results},
    {L"send", 2, L"send ID MESSAGE [WPARAM [LPARAM]]: a message to a control (ID 0: the dialog), its result", Send},
    {L"syscommand-close", 0, L"syscommand-close: the system menu's Close", SysCommandClose},
    {L"toplevel", 0, L"toplevel: the visible top-level windows", TopLevel},
    {L"close-window", 1, L"close-window HWND: ask a window to close", CloseWindow},
    {L"clipboard", 0, L"clipboard: formats and the Unicode text", ReadClipboard},
    {L"hold-clipboard", 1, L"hold-clipboard MS [--click ID] [--release-on-stdin]", HoldClipboard},
    {L"messagebox", 0, L"messagebox: the message box the dialog owns", DescribeMessageBox},
    {L"close-messagebox", 0, L"close-messagebox: press its OK", CloseMessageBox},
    {L"help-listener", 1, L"help-listener MS: the help viewer's stand-in, until HELP_QUIT or MS", HelpListener},
    {L"version", 1, L"version EXE: the version block", Version},
    {L"language", 0, L"language: the user's UI language and its abbreviation (ENU)", Language},
};

void Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int Usage() {
    std::string text = "usage: dialog_driver [--caption TEXT] [--timeout MS] COMMAND [ARGS...]\n";
    for (const Command& command : kCommands) {
        const std::wstring usage = command.usage;
        text += "  " + std::string(usage.begin(), usage.end()) + "\n";
    }
    std::fputs(text.c_str(), stderr);
    return 2;
}

}  // namespace

long long ParseNumber(const std::wstring& text) {
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 0);
    if (text.empty() || end != text.c_str() + text.size()) throw DriverError(L"not a number: " + text);
    return value;
}

bool HasFlag(const Arguments& args, const wchar_t* flag) {
    for (const std::wstring& arg : args) {
        if (arg == flag) return true;
    }
    return false;
}

std::wstring FlagValue(const Arguments& args, const wchar_t* flag, const std::wstring& fallback) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == flag) return args[i + 1];
    }
    return fallback;
}

void Progress(const char* line) { Write(std::string(line) + "\n"); }

}  // namespace driver

int wmain(int argc, wchar_t* argv[]) {
    using namespace driver;
    // Exactly the bytes written: no LF to CR LF translation.
    _setmode(_fileno(stdout), _O_BINARY);

    Options options;
    int next = 1;
    for (; next + 1 < argc && argv[next][0] == L'-' && argv[next][1] == L'-'; next += 2) {
        const std::wstring option = argv[next];
        if (option == L"--caption") {
            options.caption = argv[next + 1];
        } else if (option == L"--timeout") {
            options.timeoutMs = static_cast<DWORD>(std::wcstoul(argv[next + 1], nullptr, 10));
        } else {
            return Usage();
        }
    }
    if (next >= argc) return Usage();

    for (const Command& command : kCommands) {
        if (command.name != std::wstring(argv[next])) continue;
        const Arguments args(argv + next + 1, argv + argc);
        if (static_cast<int>(args.size()) < command.minArgs) return Usage();
        try {
            Write(command.run(options, args) + "\n");
            Write("dialog_driver: ok\n");
            return 0;
        } catch (const DriverError& error) {
            Write(JsonObject().Text("error", error.message()).str() + "\n");
        } catch (const std::exception& error) {
            const std::string what = error.what();
            Write(JsonObject().Text("error", std::wstring(what.begin(), what.end())).str() + "\n");
        }
        Write("dialog_driver: failed\n");
        return 1;
    }
    return Usage();
}
