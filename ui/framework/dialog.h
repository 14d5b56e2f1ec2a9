// A modal dialog made from a template of the resources in use, with its own
// modal loop so that it can see keystrokes before the controls do.
#pragma once

#include <windows.h>

#include "controls.h"
#include "message_map.h"

namespace fw {

class Dialog : public CommandTarget, public Window {
public:
    explicit Dialog(UINT templateId, HWND parent = nullptr);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog until it ends; -1 when it cannot be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    UINT TemplateId() const { return templateId_; }

protected:
    const MessageMap& GetMessageMap() const override;

    // Binds the controls to their members; called by OnInitDialog.
    virtual void DoDataExchange() {}
    // TRUE puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    void OnOK() { EndDialog(IDOK); }
    void OnCancel() { EndDialog(IDCANCEL); }

    // Binds control to the dialog's child with the given ID.
    void BindControl(int id, Window& control) const { control.Attach(GetDlgItem(hwnd_, id)); }

    // Leaves the message being handled to the system's default processing.
    void Default() {
        if (handled_ != nullptr) *handled_ = false;
    }

private:
    static INT_PTR CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Handlers read what they need from the controls, not from the message.
    INT_PTR Dispatch(UINT message, WPARAM wParam);
    bool PreTranslateMessage(const MSG& message);
    void RunModalLoop();
    void CentreIfUnplaced(const void* dialogTemplate);
    void ReportException(bool outOfMemory);

    UINT templateId_;
    HWND parent_;
    const void* template_ = nullptr;  // while the dialog is being created
    bool ended_ = false;
    // The flag of the message whose handler runs now. Each message has its
    // own, so one dispatched while a handler runs (a WM_PAINT under its
    // message box) leaves the outer message's flag alone.
    bool* handled_ = nullptr;
    INT_PTR result_ = -1;
};

}  // namespace fw
