// framework_probe.exe: a dialog on the application's framework layer whose
// Fail command runs out of memory half way, so that the tests can watch the
// framework report it and keep the dialog as it was. Append is a command
// that works, to show the dialog still answers afterwards. Nested sends the
// dialog messages whose handlers send it further messages while they run,
// and shows the results the outer messages came back with.
#include <new>
#include <stdexcept>
#include <string>

#include "framework/app.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "probe_resource.h"

namespace {

// An outer message whose handler returns 42 after an inner message's
// handler left its own message to the system.
constexpr UINT kKeepsResult = WM_APP + 1;
constexpr UINT kInnerDefault = WM_APP + 2;
// An outer message whose handler leaves it to the system (whose answer is 0)
// before an inner message is handled with 7, then returns 99.
constexpr UINT kLeftToSystem = WM_APP + 3;
constexpr UINT kInnerHandled = WM_APP + 4;
// An outer message whose handler fails after an inner message set a result.
constexpr UINT kFails = WM_APP + 5;
// Answers the process error mode the framework's start-up left.
constexpr UINT kErrorMode = WM_APP + 6;

class ProbeDialog : public fw::Dialog {
public:
    ProbeDialog() : fw::Dialog(IDD_PROBE) {}

protected:
    const fw::MessageMap& GetMessageMap() const override {
        static constexpr fw::MessageMapEntry entries[] = {
            fw::OnCommand<&ProbeDialog::OnFail>(BN_CLICKED, IDC_PROBE_FAIL),
            fw::OnCommand<&ProbeDialog::OnAppend>(BN_CLICKED, IDC_PROBE_APPEND),
            fw::OnCommand<&ProbeDialog::OnNested>(BN_CLICKED, IDC_PROBE_NESTED),
            fw::OnMessage<&ProbeDialog::OnKeepsResult>(kKeepsResult),
            fw::OnMessage<&ProbeDialog::OnInnerDefault>(kInnerDefault),
            fw::OnMessage<&ProbeDialog::OnLeftToSystem>(kLeftToSystem),
            fw::OnMessage<&ProbeDialog::OnInnerHandled>(kInnerHandled),
            fw::OnMessage<&ProbeDialog::OnFails>(kFails),
            fw::OnMessage<&ProbeDialog::OnErrorMode>(kErrorMode),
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

    // Shows "kept K, left L, failed F": what each outer message answered.
    // The framework reports the failure in a message box on the way.
    void OnNested() {
        const LRESULT kept = SendMessage(kKeepsResult);
        const LRESULT left = SendMessage(kLeftToSystem);
        const LRESULT failed = SendMessage(kFails);
        const std::wstring text = L"kept " + std::to_wstring(kept) + L", left " + std::to_wstring(left) +
                                  L", failed " + std::to_wstring(failed);
        text_.SetWindowText(text.c_str());
    }

    LRESULT OnKeepsResult() {
        SendMessage(kInnerDefault);
        return 42;
    }
    LRESULT OnInnerDefault() {
        Default();
        return 0;
    }
    LRESULT OnLeftToSystem() {
        Default();
        SendMessage(kInnerHandled);
        return 99;
    }
    LRESULT OnInnerHandled() { return 7; }
    // The probe, unlike the shipped programs, may ask with GetErrorMode.
    LRESULT OnErrorMode() { return static_cast<LRESULT>(GetErrorMode()); }
    LRESULT OnFails() {
        SendMessage(kInnerHandled);
        throw std::runtime_error("the probe's handler fails");
    }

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
