#include "target.h"

#include <vector>

#include "handles.h"

namespace driver {

namespace {

constexpr const wchar_t* kDialogClass = L"#32770";

std::vector<HWND> DialogsWithCaption(const std::wstring& caption) {
    std::vector<HWND> found;
    for (HWND window = FindWindowExW(nullptr, nullptr, kDialogClass, caption.c_str()); window != nullptr;
         window = FindWindowExW(nullptr, window, kDialogClass, caption.c_str())) {
        found.push_back(window);
    }
    return found;
}

}  // namespace

HWND FindDialog(const Options& options) {
    return FindWindowW(kDialogClass, options.caption.c_str());
}

int CountDialogs(const Options& options) { return static_cast<int>(DialogsWithCaption(options.caption).size()); }

HWND RequireDialog(const Options& options) {
    const HWND dialog = FindDialog(options);
    if (dialog == nullptr) throw DriverError(L"no dialog captioned \"" + options.caption + L"\"");
    return dialog;
}

HWND WaitForDialog(const Options& options) {
    HWND dialog = nullptr;
    // The window exists before its initialisation ends; it is shown after.
    const bool shown = WaitUntil(options.timeoutMs, [&] {
        dialog = FindDialog(options);
        return dialog != nullptr && IsWindowVisible(dialog);
    });
    if (!shown) throw DriverError(L"no visible dialog captioned \"" + options.caption + L"\" in time");

    const UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, ProcessIdOf(dialog)));
    if (process) WaitForInputIdle(process.get(), options.timeoutMs);
    if (!WaitIdle(dialog, options.timeoutMs)) throw DriverError(L"the dialog does not answer messages");
    return dialog;
}

bool WaitIdle(HWND window, DWORD timeoutMs) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
}

HWND RequireControl(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) throw DriverError(L"the dialog has no control " + std::to_wstring(id));
    return control;
}

std::wstring WindowText(HWND window) {
    // WM_GETTEXT is copied across processes; GetWindowText would not ask
    // another process's controls for their text.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

DWORD ProcessIdOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

HWND FocusOf(HWND dialog) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

}  // namespace driver
