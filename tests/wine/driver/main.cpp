// dialog_driver: remote control of a running dialog for the tests.
//
//   dialog_driver [--caption TEXT] [--timeout MS] COMMAND [ARGS...]
//   dialog_driver --serve
//
// Prints one line of JSON with the command's result, then a status line,
// "dialog_driver: ok" or "dialog_driver: failed". A caller must require the
// ok line: under Wine a crashed program can still end with status 0.
// With --serve it reads command lines from standard input instead, one per
// line, the arguments (UTF-8) separated by tabs, and answers each so, until
// the input ends: a suite that sends hundreds of commands starts one
// program under Wine instead of hundreds.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <exception>
#include <string>
#include <vector>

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

constexpr int kUsageStatus = 2;

int Usage() {
    std::string text = "usage: dialog_driver [--caption TEXT] [--timeout MS] COMMAND [ARGS...] | --serve\n";
    for (const Command& command : kCommands) {
        const std::wstring usage = command.usage;
        text += "  " + std::string(usage.begin(), usage.end()) + "\n";
    }
    std::fputs(text.c_str(), stderr);
    return kUsageStatus;
}

// Runs one command line (the arguments after the program's name): its
// result and status line on standard output, and its exit status.
int RunCommandLine(const Arguments& line) {
    Options options;
    std::size_t next = 0;
    for (; next + 1 < line.size() && line[next].rfind(L"--", 0) == 0; next += 2) {
        if (line[next] == L"--caption") {
            options.caption = line[next + 1];
        } else if (line[next] == L"--timeout") {
            options.timeoutMs = static_cast<DWORD>(std::wcstoul(line[next + 1].c_str(), nullptr, 10));
        } else {
            return Usage();
        }
    }
    if (next >= line.size()) return Usage();

    for (const Command& command : kCommands) {
        if (command.name != line[next]) continue;
        const Arguments args(line.begin() + static_cast<std::ptrdiff_t>(next) + 1, line.end());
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

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

// Answers command lines from standard input until it ends.
int Serve() {
    std::string line;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        Arguments arguments;
        std::size_t from = 0;
        for (std::size_t tab = line.find('\t'); ; tab = line.find('\t', from)) {
            arguments.push_back(FromUtf8(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from)));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        line.clear();
        // A line that is no command still gets its answer, so that the
        // caller's reading stays in step.
        if (RunCommandLine(arguments) == kUsageStatus) {
            Write(JsonObject().Text("error", L"not a command line").str() + "\n");
            Write("dialog_driver: failed\n");
        }
    }
    return 0;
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
    _setmode(_fileno(stdin), _O_BINARY);
    if (argc == 2 && std::wstring(argv[1]) == L"--serve") return Serve();
    return RunCommandLine(Arguments(argv + 1, argv + argc));
}
