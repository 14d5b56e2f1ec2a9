// The Copy command: the results box's text onto the clipboard as Unicode.
#include <new>

#include "framework/clipboard.h"
#include "framework/handles.h"
#include "framework/message_box.h"
#include "tallisk_dlg.h"

void CTalliskDlg::OnBnClickedCopy() {
    const fw::ClipboardSession clipboard(GetSafeHwnd());
    if (!clipboard.IsOpen()) {
        fw::MessageBox(GetSafeHwnd(), L"Error opening Clipboard\r\nUnable to copy text.", MB_OK | MB_ICONERROR);
        return;
    }

    const fw::WideString text = m_edResults.GetWindowText();

    // Prepared in full before the clipboard is emptied, so a failure here
    // leaves its contents as they were; the framework reports it.
    fw::GlobalBlock block(GMEM_DDESHARE, (text.size() + 1) * sizeof(wchar_t));
    if (!block) throw std::bad_alloc();
    {
        const fw::GlobalLockGuard lock(block.get());
        if (lock.get() == nullptr) throw std::bad_alloc();
        lstrcpynW(static_cast<wchar_t*>(lock.get()), text.c_str(), static_cast<int>(text.size() + 1));
    }

    EmptyClipboard();
    // Once the clipboard accepts the block it is the clipboard's; if it
    // refuses, the block is still ours and is freed here.
    if (SetClipboardData(CF_UNICODETEXT, block.get()) != nullptr) block.release();
}
