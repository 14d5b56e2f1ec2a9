// Finding the dialog under test and the windows around it, from outside its
// process: everything here goes through messages and window queries that
// work across processes.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace driver {

struct Options {
    std::wstring caption = L"Verrin Systems - Tallisk";
    // How long any wait may last before the command fails.
    DWORD timeoutMs = 20000;
};

// A command that cannot do what it was asked; reported as the driver's error.
class DriverError {
public:
    explicit DriverError(std::wstring message) : message_(std::move(message)) {}
    const std::wstring& message() const { return message_; }

private:
    std::wstring message_;
};

// Polls pred every few milliseconds until it holds or timeoutMs has passed;
// returns whether it held.
template <class Pred>
bool WaitUntil(DWORD timeoutMs, Pred pred) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (pred()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
}

// The first top-level dialog with the caption, or null.
HWND FindDialog(const Options& options);
// Number of top-level dialogs with the caption; more than one means a
// leftover from an earlier run.
int CountDialogs(const Options& options);
// The dialog, which must exist now.
HWND RequireDialog(const Options& options);
// Waits until the dialog exists, is visible and its thread answers messages.
HWND WaitForDialog(const Options& options);
// Waits until its thread has handled everything sent before; false when the
// window is gone or its thread does not answer in time.
bool WaitIdle(HWND window, DWORD timeoutMs);

HWND RequireControl(HWND dialog, int id);

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
DWORD ProcessIdOf(HWND window);

// The window with the keyboard focus in the dialog's thread, or null.
HWND FocusOf(HWND dialog);

}  // namespace driver
