#include "helper/win32_helper_places.h"

#include <windows.h>
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "host/win32_handles.h"

namespace {

// How long a helper waits for a place to come free.
constexpr DWORD kPlaceWaitMs = 250;

// The SID of the user this process runs as, in its string form ("S-1-5-21-...").
std::optional<std::u16string> UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
    const UniqueHandle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return std::nullopt;
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return std::nullopt;
    std::u16string sid(reinterpret_cast<const char16_t*>(text));
    LocalFree(text);
    return sid;
}

}  // namespace

bool TakeHelperPlace(HelperWork work) {
    const std::optional<std::u16string> sid = UserSid();
    if (!sid) return true;
    HANDLE places[kHelperPlaces];
    DWORD count = 0;
    for (int place = 1; place <= kHelperPlaces; ++place) {
        const std::u16string name = HelperPlaceName(*sid, work, place);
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
