// The clipboard as another program sees it: what Copy put there, and a
// holder that keeps it open to make the program's own opening fail.
#include <cstdint>
#include <cstdio>

#include "commands.h"
#include "handles.h"
#include "json.h"

namespace driver {

namespace {

// The CF_UNICODETEXT block as stored: the text up to its first zero unit,
// whether there was one, and the block's size.
std::string UnicodeTextJson(HANDLE data) {
    if (data == nullptr) return "null";
    const SIZE_T bytes = GlobalSize(data);
    const auto* units = static_cast<const wchar_t*>(GlobalLock(data));
    if (units == nullptr) return "null";
    const std::size_t capacity = bytes / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && units[length] != L'\0') ++length;
    const std::wstring text(units, length);
    GlobalUnlock(data);
    return JsonObject()
        .Text("text", text)
        .Bool("terminated", length < capacity)
        .Number("blockBytes", static_cast<std::int64_t>(bytes))
        .str();
}

bool IsBusy(HWND window) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5, &ignored) == 0 &&
           GetLastError() == ERROR_TIMEOUT;
}

DWORD WINAPI DrainStandardInput(void*) {
    char buffer[256];
    DWORD read = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    return 0;
}

}  // namespace

std::string ReadClipboard(const Options& options, const Arguments&) {
    const OpenClipboardScope clipboard(options.timeoutMs);
    if (!clipboard.IsOpen()) throw DriverError(L"the clipboard stays busy");

    JsonArray formats;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        formats.Number(format);
    }
    const HWND owner = GetClipboardOwner();
    return JsonObject()
        .Raw("formats", formats.str())
        .Raw("unicode", UnicodeTextJson(GetClipboardData(CF_UNICODETEXT)))
        .Text("ownerCaption", owner != nullptr ? WindowText(GetAncestor(owner, GA_ROOT)) : L"")
        .Number("sequence", GetClipboardSequenceNumber())
        .str();
}

// hold-clipboard <ms> [--click <id>] [--release-on-stdin]: opens the
// clipboard, says "holding", optionally clicks a control of the dialog, and
// keeps the clipboard open for ms (or until standard input ends, if that
// comes first).
std::string HoldClipboard(const Options& options, const Arguments& args) {
    const DWORD holdMs = static_cast<DWORD>(ParseNumber(args.at(0)));
    const std::wstring click = FlagValue(args, L"--click", L"");
    const HWND button =
        click.empty() ? nullptr : RequireControl(WaitForDialog(options), static_cast<int>(ParseNumber(click)));

    const ULONGLONG began = GetTickCount64();
    DWORD sequenceHeld = 0;
    {
        const OpenClipboardScope clipboard(options.timeoutMs);
        if (!clipboard.IsOpen()) throw DriverError(L"the clipboard stays busy");
        sequenceHeld = GetClipboardSequenceNumber();
        Progress("holding");
        if (button != nullptr) {
            PostMessageW(button, BM_CLICK, 0, 0);
            // The hold counts from the moment the dialog is inside the
            // click's handler, waiting for the clipboard: then it stops
            // answering messages.
            const HWND dialog = GetAncestor(button, GA_ROOT);
            const ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
            while (!IsBusy(dialog)) {
                // Asked again at once: the hold should start soon after the
                // handler does, to stay inside its retries.
                if (GetTickCount64() >= deadline) throw DriverError(L"the dialog never got busy with the click");
            }
        }

        if (HasFlag(args, L"--release-on-stdin")) {
            const UniqueHandle reader(CreateThread(nullptr, 0, DrainStandardInput, nullptr, 0, nullptr));
            if (!reader) throw DriverError(L"cannot watch standard input");
            // A reader still blocked at the end goes with the process.
            WaitForSingleObject(reader.get(), holdMs);
        } else {
            Sleep(holdMs);
        }
        if (GetClipboardSequenceNumber() != sequenceHeld) throw DriverError(L"the clipboard changed while held");
    }
    return JsonObject()
        .Number("heldMs", static_cast<std::int64_t>(GetTickCount64() - began))
        .Number("sequenceHeld", sequenceHeld)
        .str();
}

}  // namespace driver
