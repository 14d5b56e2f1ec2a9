// Message boxes owned by the dialog: what they say, which icon they show,
// and closing them.
#include <cstdint>

#include "commands.h"
#include "handles.h"
#include "json.h"

namespace driver {

namespace {

// Message boxes put their text in a static control with this ID.
constexpr int kMessageTextId = 0xFFFF;

struct StandardIcon {
    const wchar_t* kind;
    LPCWSTR resource;
};

const StandardIcon kStandardIcons[] = {
    {L"error", IDI_HAND},
    {L"warning", IDI_EXCLAMATION},
    {L"information", IDI_ASTERISK},
    {L"question", IDI_QUESTION},
};

HWND FindOwnedMessageBox(HWND owner) {
    for (HWND window = GetTopWindow(nullptr); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
        if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == owner && ClassName(window) == L"#32770") {
            return window;
        }
    }
    return nullptr;
}

HWND WaitForMessageBox(const Options& options, HWND dialog) {
    HWND box = nullptr;
    if (!WaitUntil(options.timeoutMs, [&] { return (box = FindOwnedMessageBox(dialog)) != nullptr; })) {
        throw DriverError(L"no message box owned by the dialog appeared");
    }
    WaitIdle(box, options.timeoutMs);
    return box;
}

bool IsIconStatic(HWND control) {
    return ClassName(control) == L"Static" && (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// Pixels in which the icon shown on screen differs from the standard icon
// drawn here on the same background.
long Mismatches(const PixelCanvas& shown, LPCWSTR resource) {
    PixelCanvas reference(shown.width(), shown.height());
    if (!reference) return -1;
    // The icon's corner is transparent: it shows the background.
    const DWORD background = shown.Pixel(0, 0);
    SetDCBrushColor(reference.dc(), RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
    RECT all{0, 0, shown.width(), shown.height()};
    FillRect(reference.dc(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    DrawIconEx(reference.dc(), 0, 0, LoadIconW(nullptr, resource), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    long different = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) different += shown.Pixel(x, y) != reference.Pixel(x, y);
    }
    return different;
}

// Which standard icon the static shows on screen, found by comparing the
// screen's pixels with each standard icon: icon handles cannot be compared
// across processes.
std::wstring IconKind(HWND icon, DWORD timeoutMs) {
    RECT client{};
    GetClientRect(icon, &client);
    POINT origin{0, 0};
    ClientToScreen(icon, &origin);
    std::wstring kind = L"unknown";
    // It may not be painted yet: look again until it matches or time is up.
    WaitUntil(timeoutMs, [&] {
        PixelCanvas shown(client.right, client.bottom);
        const ScreenDC screen;
        if (!shown || screen.get() == nullptr) return false;
        BitBlt(shown.dc(), 0, 0, client.right, client.bottom, screen.get(), origin.x, origin.y, SRCCOPY);
        for (const StandardIcon& candidate : kStandardIcons) {
            if (Mismatches(shown, candidate.resource) == 0) {
                kind = candidate.kind;
                return true;
            }
        }
        return false;
    });
    return kind;
}

std::string IconJson(HWND box, DWORD timeoutMs) {
    HWND icon = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsIconStatic(child) && IsWindowVisible(child)) icon = child;
    }
    const bool present = icon != nullptr && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
    JsonObject json;
    json.Bool("present", present);
    if (present) {
        json.Text("kind", IconKind(icon, timeoutMs));
    } else {
        json.Null("kind");
    }
    return json.str();
}

std::string ButtonsJson(HWND box) {
    JsonArray buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) != L"Button" || !IsWindowVisible(child)) continue;
        buttons.Raw(JsonObject()
                        .Number("id", static_cast<std::int32_t>(GetWindowLongPtrW(child, GWLP_ID)))
                        .Text("text", WindowText(child))
                        .str());
    }
    return buttons.str();
}

}  // namespace

std::string DescribeMessageBox(const Options& options, const Arguments&) {
    const HWND dialog = RequireDialog(options);
    const HWND box = WaitForMessageBox(options, dialog);
    const HWND text = GetDlgItem(box, kMessageTextId);
    return JsonObject()
        .Text("caption", WindowText(box))
        .Raw("text", text != nullptr ? Quote(WindowText(text)) : "null")
        .Raw("icon", IconJson(box, options.timeoutMs))
        .Raw("buttons", ButtonsJson(box))
        .Bool("ownerEnabled", IsWindowEnabled(dialog) != FALSE)
        .str();
}

std::string CloseMessageBox(const Options& options, const Arguments&) {
    const HWND dialog = RequireDialog(options);
    const HWND box = WaitForMessageBox(options, dialog);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    if (!WaitUntil(options.timeoutMs, [&] { return !IsWindow(box); })) {
        throw DriverError(L"the message box did not close");
    }
    // Back in the dialog's own loop before anyone looks at it again.
    WaitIdle(dialog, options.timeoutMs);
    return JsonObject().Bool("closed", true).str();
}

}  // namespace driver
