#include "helper/win32_helper_places.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "host/win32_handles.h"

namespace {

// How long a helper waits for a place to come free.
constexpr DWORD kPlaceWaitMs = 250;

// The SID of the user this process runs as, in its string form
// ("S-1-5-21-..."); false when the system would not tell.
bool UserSid(std::u16string& sid) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    const UniqueHandle owned(token);
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } buffer;
    DWORD size = 0;
    wchar_t* text = nullptr;
    if (!GetTokenInformation(token, TokenUser, &buffer, sizeof buffer, &size) ||
        !ConvertSidToStringSidW(buffer.user.User.Sid, &text)) {
        return false;
    }
    sid.assign(reinterpret_cast<const char16_t*>(text));
    LocalFree(text);
    return true;
}

}  // namespace

bool TakeHelperPlace(HelperWork work) {
    std::u16string sid;
    if (!UserSid(sid)) return true;
    HANDLE places[kHelperPlaces];
    DWORD count = 0;
    for (int place = 1; place <= kHelperPlaces; ++place) {
        const std::u16string name = HelperPlaceName(sid, work, place);
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t*>(name.c_str()));
        if (mutex != nullptr) places[count++] = mutex;
    }
    // WAIT_ABANDONED: a place's last owner ended without letting go, killed
    // perhaps; the place is free, and now this thread's until the process
    // ends. A helper whose folders answered at once frees its place within
    // moments: it is waited for that long.
    const DWORD taken = count == 0 ? WAIT_TIMEOUT : WaitForMultipleObjects(count, places, FALSE, kPlaceWaitMs);
    bool held = false;
    for (DWORD i = 0; i < count; ++i) {
        const bool mine = taken == WAIT_OBJECT_0 + i || taken == WAIT_ABANDONED_0 + i;
        held = held || mine;
        if (!mine) CloseHandle(places[i]);
    }
    return held;
}
