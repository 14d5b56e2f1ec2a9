// Reading and operating the dialog as a user would: list, buttons, focus,
// keys, closing.
#include <cstdint>
#include <optional>

#include "commands.h"
#include "json.h"

namespace driver {

namespace {

std::int64_t HandleNumber(HWND window) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(window)); }

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    // Z order, which for a dialog is the template's order.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

std::string ListJson(HWND list) {
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    JsonArray entries;
    for (LRESULT index = 0; index < count; ++index) {
        const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
        std::wstring text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        const LRESULT copied = SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
        const LRESULT data = SendMessageW(list, CB_GETITEMDATA, index, 0);
        entries.Raw(JsonObject().Text("text", text).Number("data", static_cast<std::int64_t>(data)).str());
    }
    return JsonObject()
        .Number("count", count)
        .Number("selection", SendMessageW(list, CB_GETCURSEL, 0, 0))
        .Raw("entries", entries.str())
        .str();
}

std::string ControlJson(HWND dialog, HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return JsonObject()
        .Number("id", static_cast<std::int32_t>(GetWindowLongPtrW(control, GWLP_ID)))
        .Text("class", ClassName(control))
        .Text("text", WindowText(control))
        .Number("style", static_cast<std::uint32_t>(GetWindowLongW(control, GWL_STYLE)))
        .Number("exStyle", static_cast<std::uint32_t>(GetWindowLongW(control, GWL_EXSTYLE)))
        .Bool("visible", IsWindowVisible(control) != FALSE)
        .Bool("enabled", IsWindowEnabled(control) != FALSE)
        .Raw("rect", RectJson(rect.left, rect.top, rect.right, rect.bottom))
        .str();
}

// Where a mouse click lands on the caption's close button, found by asking
// the window itself what each point of its caption is.
std::optional<POINT> CloseButtonPoint(HWND dialog) {
    RECT window{};
    GetWindowRect(dialog, &window);
    auto hit = [dialog](LONG x, LONG y) {
        return SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
    };
    const LONG middle = (window.left + window.right) / 2;
    LONG captionTop = -1, captionBottom = -1;
    for (LONG y = window.top; y < window.top + 64 && y < window.bottom; ++y) {
        if (hit(middle, y) != HTCAPTION) {
            if (captionTop >= 0) break;
            continue;
        }
        if (captionTop < 0) captionTop = y;
        captionBottom = y;
    }
    if (captionTop < 0) return std::nullopt;
    const LONG row = (captionTop + captionBottom) / 2;
    LONG closeRight = -1, closeLeft = -1;
    for (LONG x = window.right - 1; x > middle; --x) {
        if (hit(x, row) != HTCLOSE) {
            if (closeRight >= 0) break;
            continue;
        }
        if (closeRight < 0) closeRight = x;
        closeLeft = x;
    }
    if (closeRight < 0) return std::nullopt;
    return POINT{(closeLeft + closeRight) / 2, row};
}

std::string WorkAreaJson() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return "null";
    const RECT& work = monitor.rcWork;
    return RectJson(work.left, work.top, work.right, work.bottom);
}

// Posts a key press and release, as the keyboard would queue them.
void PostKey(HWND target, UINT key) {
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, key, scan | 1);
    PostMessageW(target, WM_KEYUP, key, scan | 1 | (1u << 30) | (1u << 31));
}

HWND FocusControl(const Options& options, HWND dialog, int id) {
    const HWND control = RequireControl(dialog, id);
    // The dialog moves its focus itself, as the Tab key would.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE, SMTO_NORMAL,
                        options.timeoutMs, &ignored);
    if (!WaitUntil(options.timeoutMs, [&] { return FocusOf(dialog) == control; })) {
        throw DriverError(L"control " + std::to_wstring(id) + L" did not take the focus");
    }
    return control;
}

}  // namespace

std::string Wait(const Options& options, const Arguments&) {
    const HWND dialog = WaitForDialog(options);
    return JsonObject()
        .Number("hwnd", HandleNumber(dialog))
        .Number("pid", ProcessIdOf(dialog))
        .Number("matches", CountDialogs(options))
        .str();
}

std::string Gone(const Options& options, const Arguments&) {
    if (!WaitUntil(options.timeoutMs, [&] { return FindDialog(options) == nullptr; })) {
        throw DriverError(L"the dialog is still there");
    }
    return JsonObject().Bool("gone", true).str();
}

std::string State(const Options& options, const Arguments&) {
    const HWND dialog = WaitForDialog(options);
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);

    JsonArray controls;
    for (const HWND child : Children(dialog)) controls.Raw(ControlJson(dialog, child));

    const HWND focus = FocusOf(dialog);
    const HWND list = GetDlgItem(dialog, kReleaseList);
    const HWND results = GetDlgItem(dialog, kResultsBox);
    const std::optional<POINT> close = CloseButtonPoint(dialog);

    JsonObject state;
    state.Number("hwnd", HandleNumber(dialog))
        .Text("caption", WindowText(dialog))
        .Bool("visible", IsWindowVisible(dialog) != FALSE)
        .Bool("enabled", IsWindowEnabled(dialog) != FALSE)
        .Number("style", static_cast<std::uint32_t>(GetWindowLongW(dialog, GWL_STYLE)))
        .Number("exStyle", static_cast<std::uint32_t>(GetWindowLongW(dialog, GWL_EXSTYLE)))
        .Raw("windowRect", RectJson(window.left, window.top, window.right, window.bottom))
        .Raw("clientSize", JsonArray().Number(client.right).Number(client.bottom).str())
        .Raw("workArea", WorkAreaJson())
        .Raw("focusId", focus != nullptr && IsChild(dialog, focus)
                            ? std::to_string(static_cast<std::int32_t>(GetWindowLongPtrW(focus, GWLP_ID)))
                            : "null")
        .Raw("list", list != nullptr ? ListJson(list) : "null")
        .Raw("results", results != nullptr ? Quote(WindowText(results)) : "null")
        .Raw("controls", controls.str())
        .Raw("closeButton", close ? JsonArray().Number(close->x).Number(close->y).str() : "null");
    return state.str();
}

std::string Select(const Options& options, const Arguments& args) {
    const HWND dialog = WaitForDialog(options);
    const HWND list = RequireControl(dialog, kReleaseList);
    const auto index = static_cast<WPARAM>(ParseNumber(args.at(0)));
    SendMessageW(list, CB_SETCURSEL, index, 0);
    // A user's choice also tells the dialog; --silent leaves that out, to
    // reach states a user cannot (no selection at all).
    if (!HasFlag(args, L"--silent")) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(kReleaseList, CBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(list), SMTO_NORMAL, options.timeoutMs, &ignored)) {
            throw DriverError(L"the dialog did not handle the selection change in time");
        }
    }
    return JsonObject().Number("selection", SendMessageW(list, CB_GETCURSEL, 0, 0)).str();
}

std::string Click(const Options& options, const Arguments& args) {
    const HWND dialog = WaitForDialog(options);
    const int id = static_cast<int>(ParseNumber(args.at(0)));
    const HWND button = RequireControl(dialog, id);
    if (!IsWindowVisible(button) || !IsWindowEnabled(button)) {
        throw DriverError(L"control " + std::to_wstring(id) + L" cannot be clicked: hidden or disabled");
    }
    if (HasFlag(args, L"--post")) {
        // The handler may open a modal box: do not wait for it to return.
        PostMessageW(button, BM_CLICK, 0, 0);
        return JsonObject().Number("posted", id).str();
    }
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, options.timeoutMs, &ignored)) {
        throw DriverError(L"the click on control " + std::to_wstring(id) +
                          L" did not return in time (did it open a modal box?)");
    }
    return JsonObject().Number("clicked", id).str();
}

std::string Send(const Options& options, const Arguments& args) {
    const HWND dialog = WaitForDialog(options);
    const int id = static_cast<int>(ParseNumber(args.at(0)));
    const HWND target = id == 0 ? dialog : RequireControl(dialog, id);
    const auto message = static_cast<UINT>(ParseNumber(args.at(1)));
    const auto wParam = static_cast<WPARAM>(args.size() > 2 ? ParseNumber(args.at(2)) : 0);
    const auto lParam = static_cast<LPARAM>(args.size() > 3 ? ParseNumber(args.at(3)) : 0);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(target, message, wParam, lParam, SMTO_NORMAL, options.timeoutMs, &result)) {
        throw DriverError(L"message " + std::to_wstring(message) + L" to control " + std::to_wstring(id) +
                          L" was not answered in time");
    }
    return JsonObject().Number("result", static_cast<std::int64_t>(static_cast<LRESULT>(result))).str();
}

std::string Focus(const Options& options, const Arguments& args) {
    const HWND dialog = WaitForDialog(options);
    const int id = static_cast<int>(ParseNumber(args.at(0)));
    FocusControl(options, dialog, id);
    return JsonObject().Number("focusId", id).str();
}

std::string Key(const Options& options, const Arguments& args) {
    const HWND dialog = WaitForDialog(options);
    const auto key = static_cast<UINT>(ParseNumber(args.at(0)));
    const HWND target =
        args.size() > 1 ? FocusControl(options, dialog, static_cast<int>(ParseNumber(args.at(1)))) : FocusOf(dialog);
    if (target == nullptr) throw DriverError(L"nothing in the dialog has the focus");
    PostKey(target, key);
    // The key may have closed the dialog; then there is nothing to wait for.
    WaitIdle(dialog, options.timeoutMs);
    return JsonObject().Number("key", key).Number("to", static_cast<std::int32_t>(GetWindowLongPtrW(target, GWLP_ID))).str();
}

std::string Results(const Options& options, const Arguments&) {
    const HWND dialog = WaitForDialog(options);
    return JsonObject().Text("text", WindowText(RequireControl(dialog, kResultsBox))).str();
}

std::string SysCommandClose(const Options& options, const Arguments&) {
    const HWND dialog = WaitForDialog(options);
    // What the system menu's Close sends.
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return JsonObject().Bool("posted", true).str();
}

std::string TopLevel(const Options&, const Arguments&) {
    JsonArray windows;
    for (HWND window = GetTopWindow(nullptr); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
        if (!IsWindowVisible(window)) continue;
        windows.Raw(JsonObject()
                        .Number("hwnd", HandleNumber(window))
                        .Text("class", ClassName(window))
                        .Text("caption", WindowText(window))
                        .Number("pid", ProcessIdOf(window))
                        .Number("owner", HandleNumber(GetWindow(window, GW_OWNER)))
                        .str());
    }
    return JsonObject().Raw("windows", windows.str()).str();
}

std::string CloseWindow(const Options& options, const Arguments& args) {
    const auto window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(ParseNumber(args.at(0))));
    if (!IsWindow(window)) throw DriverError(L"no such window");
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitUntil(options.timeoutMs, [&] { return !IsWindow(window); })) {
        throw DriverError(L"the window did not close");
    }
    return JsonObject().Bool("closed", true).str();
}

}  // namespace driver
