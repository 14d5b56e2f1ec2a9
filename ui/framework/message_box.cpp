/*
 * Shows message boxes that take a missing owner, and the caption, from the current application
 * when there is one; the string ID overload finds its text and passes it to the other.
 */
#include "message_box.h"

#include "app.h"

namespace fw {

int MessageBox(HWND owner, const wchar_t* text, UINT type) {
    if ((type & MB_ICONMASK) == 0) type |= MB_ICONEXCLAMATION;
    App* app = App::Current();
    if (owner == nullptr && app != nullptr) owner = app->MainWindowHandle();
    const wchar_t* caption = app != nullptr ? app->Name().c_str() : nullptr;
    return ::MessageBoxW(owner, text, caption, type);
}

int MessageBox(HWND owner, UINT stringId, const wchar_t* fallback, UINT type) {
    // A fixed buffer: this also reports running out of memory.
    wchar_t text[256];
    App* app = App::Current();
    const HINSTANCE resources = app != nullptr ? app->ResourceInstance() : nullptr;
    // LoadStringW returns 0 when the string is missing, and text is then not read.
    const bool loaded = resources != nullptr && LoadStringW(resources, stringId, text, 256) > 0;
    return MessageBox(owner, loaded ? text : fallback, type);
}

}  // namespace fw
