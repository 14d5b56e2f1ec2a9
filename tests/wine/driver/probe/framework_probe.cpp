// framework_probe.exe: a dialog on the application's framework layer whose
// Fail command runs out of memory half way, so that the tests can watch the
// framework report it and keep the dialog as it was. Append is a command
// that works, to show the dialog still answers afterwards.
#include <new>

#include "framework/app.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "probe_resource.h"

namespace {

class ProbeDialog : public fw::Dialog {
public:
    ProbeDialog() : fw::Dialog(IDD_PROBE) {}

protected:
    const fw::MessageMap& GetMessageMap() const override {
        static constexpr fw::MessageMapEntry entries[] = {
            fw::OnCommand<&ProbeDialog::OnFail>(BN_CLICKED, IDC_PROBE_FAIL),
            fw::OnCommand<&ProbeDialog::OnAppend>(BN_CLICKED, IDC_PROBE_APPEND),
        };
        static const fw::MessageMap map = fw::MakeMessageMap(&fw::Dialog::GetMessageMap(), entries);
        return map;
    }

    void DoDataExchange() override { BindControl(IDC_PROBE_TEXT, text_); }

    BOOL OnInitDialog() override {
        fw::Dialog::OnInitDialog();
        text_.SetWindowText(L"before");
        return TRUE;
    }

private:
    // Builds the new text, then fails before showing it, as a command does
    // whose allocation fails part way.
    void OnFail() {
        const fw::WideString next = text_.GetWindowText() + L" failed";
        if (!next.empty()) throw std::bad_alloc();
        text_.SetWindowText(next);
    }

    void OnAppend() { text_.SetWindowText(text_.GetWindowText() + L" appended"); }

    fw::Edit text_;
};

class ProbeApp : public fw::App {
public:
    BOOL InitInstance() override {
        fw::App::InitInstance();
        ProbeDialog dialog;
        SetMainWindow(&dialog);
        dialog.DoModal();
        return FALSE;
    }
};

ProbeApp theProbe;

}  // namespace
