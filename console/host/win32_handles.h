// Owners for the kernel objects tallisk-check opens itself.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// The error of the call that just failed; a call that failed without
// saying why still failed.
inline DWORD LastError() {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// Only for handles whose failure value is null, or INVALID_HANDLE_VALUE
// turned into null by the caller (OwnedFile).
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

inline UniqueHandle OwnedFile(HANDLE file) { return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file); }

// A critical section from its start to its end.
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Holds a critical section for one scope.
class Held {
public:
    explicit Held(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Held() { section_.Leave(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    CriticalSection& section_;
};
