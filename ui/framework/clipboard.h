// The clipboard, open for one window from construction to destruction.
#pragma once

#include <windows.h>

namespace fw {

class ClipboardSession {
public:
    // Clipboard viewers and managers hold the clipboard open for a moment
    // after every change, so one failed attempt is no proof that it is busy:
    // try a few times within about 100 ms.
    explicit ClipboardSession(HWND owner) {
        for (int attempt = 0; attempt < kAttempts && !open_; ++attempt) {
            if (attempt > 0) Sleep(kPauseMs);
            open_ = OpenClipboard(owner) != FALSE;
        }
    }
    ~ClipboardSession() {
        if (open_) CloseClipboard();
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    bool IsOpen() const { return open_; }

private:
    static constexpr int kAttempts = 6;
    static constexpr DWORD kPauseMs = 20;
    bool open_ = false;
};

}  // namespace fw
