/*
 * Defines the application object, whose InitInstance lets the base class set up first, then runs
 * the main dialog modally and returns FALSE once that dialog has ended.
 */
#include "tallisk_app.h"

#include "resource.h"
#include "tallisk_dlg.h"

CTalliskApp theApp;

const fw::MessageMap& CTalliskApp::GetMessageMap() const {
    static constexpr fw::MessageMapEntry entries[] = {
        fw::OnCommand<&fw::App::OnHelp>(0, ID_HELP),
    };
    static const fw::MessageMap map = fw::MakeMessageMap(&fw::App::GetMessageMap(), entries);
    return map;
}

BOOL CTalliskApp::InitInstance() {
    fw::App::InitInstance();
    SetRegistryKey(L"Local AppWizard-Generated Applications");

    CTalliskDlg dialog;
    SetMainWindow(&dialog);
    dialog.DoModal();
    return FALSE;
}
