// The start-up baseline: the application's dialog template shown by the
// system's own modal dialog call, with a procedure that fills nothing.
// Whatever start-up costs beyond this is the application's own.
#include <windows.h>

#include "resource.h"

namespace {

INT_PTR CALLBACK BareProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    // The close button and Escape arrive as IDCANCEL.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TALLISK_DIALOG), nullptr, BareProc, 0));
}
