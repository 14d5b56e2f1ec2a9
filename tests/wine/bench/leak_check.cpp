#include "leak_check.h"

#include <windows.h>

#include <string>

#include "check_all_workload.h"
#include "figures.h"
#include "framework/clipboard.h"
#include "framework/handles.h"
#include "held_resources.h"
#include "process_figures.h"
#include "win32_system_access.h"

namespace {

constexpr SIZE_T kInjectedBlockBytes = 64;

// This machine, with the injected fault added to each key the check opens.
class FaultyAccess final : public SystemAccess {
public:
    FaultyAccess(InjectedFault fault, HeldResources& held) : fault_(fault), held_(held) {}

    bool Has64BitView() const override { return ThisMachine().Has64BitView(); }
    KeyOpening OpenKeyInView(const std::u16string& path, RegView view) const override {
        return ThisMachine().OpenKeyInView(path, view);
    }
    SubkeyListing ListSubkeys(const std::u16string& path, RegView view) const override {
        return ThisMachine().ListSubkeys(path, view);
    }

    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const override {
        std::unique_ptr<RegistryKey> key = ThisMachine().OpenLocalMachineKey(path);
        if (key && fault_ == InjectedFault::BlockLeak) held_.HoldBlock(GlobalAlloc(GMEM_DDESHARE, kInjectedBlockBytes));
        if (key && fault_ == InjectedFault::KeyLeak) {
            // A second open of the same key that nobody closes.
            HKEY extra = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<const wchar_t*>(path.c_str()), 0,
                              KEY_READ | KEY_WOW64_32KEY, &extra) == ERROR_SUCCESS) {
                held_.HoldKey(extra);
            }
        }
        return key;
    }
    AttributeQuery FileAttributes(const std::u16string& path) const override {
        return ThisMachine().FileAttributes(path);
    }

private:
    InjectedFault fault_;
    HeldResources& held_;
};

void PrintFigures(const char* prefix, const ProcessFigures& first, const ProcessFigures& last) {
    const std::string p = prefix;
    auto kib = [](std::uint64_t bytes) { return static_cast<double>(bytes) / 1024.0; };
    auto growth = [](std::uint64_t after, std::uint64_t before) {
        return static_cast<long long>(after) - static_cast<long long>(before);
    };
    PrintCount((p + "handles_after_first").c_str(), first.handles);
    PrintCount((p + "handles_after_last").c_str(), last.handles);
    PrintCount((p + "handle_growth").c_str(), growth(last.handles, first.handles));
    PrintCount((p + "process_handle_count_after_first").c_str(), first.handleCountApi);
    PrintCount((p + "process_handle_count_after_last").c_str(), last.handleCountApi);
    PrintFigure((p + "private_kib_after_first").c_str(), kib(first.privateBytes), 1);
    PrintFigure((p + "private_kib_after_last").c_str(), kib(last.privateBytes), 1);
    PrintFigure((p + "private_growth_kib").c_str(),
                static_cast<double>(growth(last.privateBytes, first.privateBytes)) / 1024.0, 1);
    PrintFigure((p + "committed_private_growth_kib").c_str(),
                static_cast<double>(growth(last.committedPrivate, first.committedPrivate)) / 1024.0, 1);
    PrintCount((p + "heap_busy_bytes_after_first").c_str(), static_cast<long long>(first.heapBusyBytes));
    PrintCount((p + "heap_busy_growth_bytes").c_str(), growth(last.heapBusyBytes, first.heapBusyBytes));
    PrintCount((p + "heap_busy_block_growth").c_str(), growth(last.heapBusyBlocks, first.heapBusyBlocks));
}

// A hidden window to own the clipboard, as the dialog owns it for Copy.
class HiddenWindow {
public:
    HiddenWindow()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"tallisk-bench clipboard owner", 0, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr)) {}
    ~HiddenWindow() {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_;
};

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The Copy command's steps, with the framework's own owners: the block is
// filled before the clipboard is emptied and belongs to the clipboard once
// it takes it. False when the clipboard could not be opened.
bool CopyToClipboard(HWND owner, const std::wstring& text, InjectedFault fault, HeldResources& held) {
    const fw::ClipboardSession clipboard(owner);
    if (!clipboard.IsOpen()) return false;
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    fw::GlobalBlock block(GMEM_DDESHARE, bytes);
    if (!block) return false;
    {
        const fw::GlobalLockGuard lock(block.get());
        if (lock.get() == nullptr) return false;
        lstrcpynW(static_cast<wchar_t*>(lock.get()), text.c_str(), static_cast<int>(text.size() + 1));
    }
    if (fault == InjectedFault::BlockLeak) held.HoldBlock(GlobalAlloc(GMEM_DDESHARE, kInjectedBlockBytes));
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, block.get()) != nullptr) block.release();
    return true;
}

std::wstring ClipboardText(HWND owner) {
    const fw::ClipboardSession clipboard(owner);
    if (!clipboard.IsOpen()) return L"<clipboard busy>";
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return L"<no text>";
    const fw::GlobalLockGuard lock(data);
    return lock.get() != nullptr ? std::wstring(static_cast<const wchar_t*>(lock.get())) : L"<unreadable>";
}

}  // namespace

int RunCheckAllLeakCheck(const std::u16string& root, int runs, InjectedFault fault) {
    const std::u16string expected = ExpectedSampleText(root);
    HeldResources held;
    const FaultyAccess faulty(fault, held);
    auto checkAll = [&] { return fault == InjectedFault::None ? CheckAllText() : CheckAllText(faulty); };

    long mismatches = 0;
    if (checkAll() != expected) ++mismatches;
    const ProcessFigures first = MeasureProcess();
    for (int run = 2; run <= runs; ++run) {
        if (checkAll() != expected) ++mismatches;
    }
    const ProcessFigures last = MeasureProcess();

    PrintCount("leak_check_all_runs", runs);
    PrintCount("leak_check_all_text_mismatches", mismatches);
    PrintFigures("leak_check_all_", first, last);
    PrintNote("leak_check_all: done");
    return 0;
}

int RunClipboardLeakCheck(int runs, InjectedFault fault) {
    const HiddenWindow owner;
    if (owner.get() == nullptr) {
        PrintNote("leak_clipboard: error: no window to own the clipboard");
        return 1;
    }
    std::wstring text;
    for (int release = 0; release < 8; ++release) text += L"Checking Version 8.6\r\nNo problems found.\r\n\r\n";

    HeldResources held;
    long openFailures = 0;
    if (!CopyToClipboard(owner.get(), text, fault, held)) ++openFailures;
    PumpMessages();
    const ProcessFigures first = MeasureProcess();
    for (int run = 2; run <= runs; ++run) {
        if (!CopyToClipboard(owner.get(), text, fault, held)) ++openFailures;
        PumpMessages();
    }
    const ProcessFigures last = MeasureProcess();
    const bool textIntact = ClipboardText(owner.get()) == text;

    PrintCount("leak_clipboard_runs", runs);
    PrintCount("leak_clipboard_open_failures", openFailures);
    PrintCount("leak_clipboard_text_intact", textIntact ? 1 : 0);
    PrintFigures("leak_clipboard_", first, last);
    PrintNote("leak_clipboard: done");
    return 0;
}
