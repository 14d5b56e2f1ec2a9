#include "dialog.h"

#include <new>

#include "app.h"
#include "message_box.h"
#include "resource.h"

namespace fw {

namespace {

// Messages whose result a dialog procedure returns itself rather than
// through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return true;
    default:
        return false;
    }
}

bool IsMultiLineEdit(HWND window) {
    wchar_t className[8] = {};
    GetClassNameW(window, className, 8);
    return lstrcmpiW(className, L"Edit") == 0 && (GetWindowLongW(window, GWL_STYLE) & ES_MULTILINE) != 0;
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Points a dialog's current-message flag at one message's own while its
// handler runs, and back at the outer message's afterwards, however the
// handler ends.
class CurrentMessage {
public:
    CurrentMessage(bool*& slot, bool& handled) : slot_(slot), outer_(slot) { slot_ = &handled; }
    ~CurrentMessage() { slot_ = outer_; }
    CurrentMessage(const CurrentMessage&) = delete;
    CurrentMessage& operator=(const CurrentMessage&) = delete;

private:
    bool*& slot_;
    bool* const outer_;
};

}  // namespace

Dialog::Dialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() {
    App* app = App::Current();
    if (app != nullptr && app->MainWindow() == this) app->SetMainWindow(nullptr);
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

const MessageMap& Dialog::GetMessageMap() const {
    static constexpr MessageMapEntry entries[] = {
        OnCommand<&Dialog::OnOK>(BN_CLICKED, IDOK),
        OnCommand<&Dialog::OnCancel>(BN_CLICKED, IDCANCEL),
    };
    static const MessageMap map = MakeMessageMap(&CommandTarget::GetMessageMap(), entries);
    return map;
}

INT_PTR Dialog::DoModal() {
    App* app = App::Current();
    const HINSTANCE resources = app != nullptr ? app->ResourceInstance() : GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(templateId_), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    const HGLOBAL loaded = found != nullptr ? LoadResource(resources, found) : nullptr;
    const void* dialogTemplate = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (dialogTemplate == nullptr) return -1;

    ended_ = false;
    result_ = -1;
    template_ = dialogTemplate;
    // The module that supplied the template is the dialog's instance, so a
    // control that loads its own image (an icon or bitmap static) finds it
    // in the same module as the template that names it.
    const HWND created = CreateDialogIndirectParamW(resources, static_cast<LPCDLGTEMPLATEW>(dialogTemplate),
                                                    parent_, &Dialog::StaticProc, reinterpret_cast<LPARAM>(this));
    if (created == nullptr) return -1;

    RunModalLoop();
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    template_ = nullptr;
    return result_;
}

void Dialog::EndDialog(INT_PTR result) {
    result_ = result;
    ended_ = true;
    // Wake the modal loop if this came from outside it.
    if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_NULL, 0, 0);
}

BOOL Dialog::OnInitDialog() {
    DoDataExchange();
    return TRUE;
}

void Dialog::RunModalLoop() {
    MSG message;
    while (!ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // Leave the quit request for whoever runs the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (PreTranslateMessage(message)) continue;
        if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool Dialog::PreTranslateMessage(const MSG& message) {
    if (message.message != WM_KEYDOWN || hwnd_ == nullptr) return false;
    if (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd)) return false;

    // A multi-line edit box keeps Escape for itself; the dialog wants it.
    if (message.wParam == VK_ESCAPE && IsMultiLineEdit(message.hwnd)) {
        ::SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd_, IDCANCEL)));
        return true;
    }
    if (message.wParam == VK_F1 && !KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
        ::SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
        return true;
    }
    return false;
}

void Dialog::CentreIfUnplaced(const void* dialogTemplate) {
    if (dialogTemplate == nullptr) return;
    // Extended templates start with version 1 and signature 0xFFFF.
    const auto* words = static_cast<const WORD*>(dialogTemplate);
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    const auto* bytes = static_cast<const BYTE*>(dialogTemplate);
    DWORD style;
    short x, y;
    if (extended) {
        CopyMemory(&style, bytes + 12, sizeof style);
        CopyMemory(&x, bytes + 18, sizeof x);
        CopyMemory(&y, bytes + 20, sizeof y);
    } else {
        CopyMemory(&style, bytes, sizeof style);
        CopyMemory(&x, bytes + 10, sizeof x);
        CopyMemory(&y, bytes + 12, sizeof y);
    }
    if (x != 0 || y != 0 || (style & DS_CENTER) != 0 || (style & WS_CHILD) != 0) return;

    RECT work{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        work = monitor.rcWork;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    }
    RECT window{};
    GetWindowRect(hwnd_, &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    LONG left = work.left + (work.right - work.left - width) / 2;
    LONG top = work.top + (work.bottom - work.top - height) / 2;
    // A dialog larger than the work area keeps its caption on screen.
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK Dialog::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->hwnd_ = hwnd;
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (self == nullptr) return FALSE;

    if (message == WM_DESTROY) {
        App* app = App::Current();
        if (app != nullptr) app->QuitHelp(hwnd);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        self->ended_ = true;
        App* app = App::Current();
        if (app != nullptr && app->MainWindow() == self) app->SetMainWindow(nullptr);
        return FALSE;
    }

    // No exception may cross back into the system's code.
    try {
        return self->Dispatch(message, wParam);
    } catch (const std::bad_alloc&) {
        self->ReportException(true);
    } catch (...) {
        self->ReportException(false);
    }
    if (message == WM_INITDIALOG) {
        self->EndDialog(-1);
        return FALSE;
    }
    // The failed handler produced no result: answer 0 rather than whatever
    // an earlier message (maybe one handled under the message box) left.
    if (ReturnsResultDirectly(message)) return 0;
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    return TRUE;
}

void Dialog::ReportException(bool outOfMemory) {
    if (outOfMemory) {
        MessageBox(hwnd_, IDS_FW_OUT_OF_MEMORY, L"Out of memory.");
    } else {
        MessageBox(hwnd_, IDS_FW_INTERNAL_ERROR, L"An unexpected error occurred.", MB_OK | MB_ICONERROR);
    }
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam) {
    if (message == WM_INITDIALOG) {
        // The window is still hidden here, so it opens where it belongs.
        CentreIfUnplaced(template_);
        return OnInitDialog();
    }
    if (message == WM_CLOSE) {
        // The close button, Alt+F4 and the system menu all cancel.
        message = WM_COMMAND;
        wParam = MAKEWPARAM(IDCANCEL, BN_CLICKED);
    }

    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    const UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
    CommandTarget* target = this;
    const MessageMapEntry* entry = FindHandler(message, code, id);
    App* app = App::Current();
    if (entry == nullptr && message == WM_COMMAND && app != nullptr) {
        entry = app->FindHandler(message, code, id);
        target = app;
    }
    if (entry == nullptr) return FALSE;

    bool handled = true;
    LRESULT result;
    {
        const CurrentMessage current(handled_, handled);
        result = entry->thunk(*target);
    }
    if (!handled) return FALSE;
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace fw
