// Thin wrappers over a window handle and the standard controls the
// application uses. They own nothing: the dialog owns its controls.
#pragma once

#include <windows.h>

#include "wide_string.h"

namespace fw {

class Window {
public:
    HWND GetSafeHwnd() const { return hwnd_; }
    void Attach(HWND hwnd) { hwnd_ = hwnd; }

    WideString GetWindowText() const;
    void SetWindowText(const WideString& text) const { ::SetWindowTextW(hwnd_, text.c_str()); }
    void EnableWindow(bool enable) const { ::EnableWindow(hwnd_, enable ? TRUE : FALSE); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(hwnd_, message, wParam, lParam);
    }

protected:
    HWND hwnd_ = nullptr;
};

class ComboBox : public Window {
public:
    int AddString(const wchar_t* text) const {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int SetItemData(int index, LPARAM data) const { return static_cast<int>(SendMessage(CB_SETITEMDATA, index, data)); }
    LPARAM GetItemData(int index) const { return SendMessage(CB_GETITEMDATA, index); }
    int SetCurSel(int index) const { return static_cast<int>(SendMessage(CB_SETCURSEL, index)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    WideString GetLBText(int index) const;
};

class Edit : public Window {};

class Button : public Window {};

}  // namespace fw
