// tallisk-check as the exe has it (console/main.cpp, built without
// exceptions), but for its renames: each waits kRenameWaitMs before the
// system's own, as a rename on a file server that is slow to confirm one
// waits. The helper that replaces a report file is this program too, so
// the wait is the helper's alone, as it would be on Windows.
//
// A file server standing in under Wine cannot show this: Wine renames in its
// server process, which serves every program of the session one request at
// a time, so a rename held by the file system holds every program's waits
// and clocks with it, and what the run sees once it is released is a race.
#include <windows.h>

namespace {

constexpr DWORD kRenameWaitMs = 6000;

using MoveFileExFunction = decltype(&MoveFileExW);

BOOL WINAPI SlowMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
    Sleep(kRenameWaitMs);
    const auto systems = reinterpret_cast<MoveFileExFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "MoveFileExW")));
    if (systems == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return systems(from, to, flags);
}

}  // namespace

extern "C" {
decltype(&MoveFileExW) __imp_MoveFileExW = SlowMoveFileEx;
}
