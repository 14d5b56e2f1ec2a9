// help-listener: stands in for the Windows Help viewer, so that the tests
// can read what a program asks of it and when.
#include <cstdint>
#include <vector>

#include "commands.h"
#include "json.h"

namespace driver {

namespace {

// What WinHelp hands the viewer's window, with WM_COPYDATA.
constexpr ULONG_PTR kWinHelpCopyData = 0xA1DE505;
constexpr UINT kHelpQuit = 0x0002;

struct WinHelpBlock {
    WORD size;
    WORD command;
    LONG data;
    LONG reserved;
    WORD ofsFilename;
    WORD ofsData;
};

struct Request {
    UINT command;
    LONG data;
    std::string file;
    HWND asker;
    bool askerExists;  // at the moment the request arrived
};

std::vector<Request>* g_requests = nullptr;

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && g_requests != nullptr) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (copy->dwData == kWinHelpCopyData && copy->cbData >= sizeof(WinHelpBlock)) {
            WinHelpBlock block;
            CopyMemory(&block, copy->lpData, sizeof block);
            const auto* bytes = static_cast<const char*>(copy->lpData);
            std::string file;
            for (DWORD i = block.ofsFilename; block.ofsFilename != 0 && i < copy->cbData && bytes[i] != '\0'; ++i) {
                file += bytes[i];
            }
            const auto asker = reinterpret_cast<HWND>(wParam);
            g_requests->push_back({block.command, block.data, file, asker, IsWindow(asker) != FALSE});
            if (block.command == kHelpQuit) PostQuitMessage(0);
            return TRUE;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// help-listener MS: a window of the help viewer's class; records each request
// until a HELP_QUIT arrives, the window that asked last is gone, or MS have
// passed.
std::string HelpListener(const Options&, const Arguments& args) {
    const DWORD listenMs = static_cast<DWORD>(ParseNumber(args.at(0)));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ListenerProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MS_WINHELP";
    if (RegisterClassW(&windowClass) == 0) throw DriverError(L"cannot register the help viewer's class");
    const HWND window = CreateWindowW(L"MS_WINHELP", L"help listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) throw DriverError(L"cannot create the help viewer's window");

    std::vector<Request> requests;
    g_requests = &requests;
    Progress("listening");
    const ULONGLONG deadline = GetTickCount64() + listenMs;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && message.wParam == timer) {
            if (GetTickCount64() >= deadline) break;
            if (!requests.empty() && !IsWindow(requests.back().asker)) break;
            continue;
        }
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, timer);
    DestroyWindow(window);
    g_requests = nullptr;

    JsonArray list;
    for (const Request& request : requests) {
        list.Raw(JsonObject()
                     .Number("command", request.command)
                     .Number("data", request.data)
                     .Text("file", std::wstring(request.file.begin(), request.file.end()))
                     .Number("asker", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(request.asker)))
                     .Bool("askerExists", request.askerExists)
                     .str());
    }
    return JsonObject().Raw("requests", list.str()).str();
}

}  // namespace driver
