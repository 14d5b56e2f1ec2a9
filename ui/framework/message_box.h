// Message boxes of the framework: captioned with the application name.
#pragma once

#include <windows.h>

namespace fw {

// Shows text owned by owner (or the application's main window when null).
// A type without an icon gets the exclamation icon.
int MessageBox(HWND owner, const wchar_t* text, UINT type = MB_OK);

// The same with a string of the resources in use; fallback stands in when
// the resources lack it.
int MessageBox(HWND owner, UINT stringId, const wchar_t* fallback, UINT type = MB_OK);

}  // namespace fw
