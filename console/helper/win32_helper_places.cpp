#include "helper/win32_helper_places.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "host/win32_handles.h"

namespace {

// How long a helper waits for a place to come free.
constexpr DWORD kPlaceWaitMs = 250;

// The user this process runs as.
class ThisUser {
public:
    // False when the system would not tell.
    bool Learn() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        const UniqueHandle owned(token);
        DWORD size = 0;
        return GetTokenInformation(token, TokenUser, &buffer_, sizeof buffer_, &size) != FALSE;
    }
    PSID Sid() { return buffer_.user.User.Sid; }

    // The SID's string form ("S-1-5-21-..."); empty when it has none.
    std::u16string SidText() {
        wchar_t* text = nullptr;
        if (!ConvertSidToStringSidW(Sid(), &text)) return {};
        std::u16string sid(reinterpret_cast<const char16_t*>(text));
        LocalFree(text);
        return sid;
    }

private:
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } buffer_{};
};

// The security of a place's mutex: owned by this user, who alone (with the
// system) may open it, so that no other user can hold this user's places.
class PlaceSecurity {
public:
    explicit PlaceSecurity(const std::u16string& sid) {
        std::u16string text = u"O:";
        text.append(sid).append(u"D:P(A;;GA;;;").append(sid).append(u")(A;;GA;;;SY)");
        ConvertStringSecurityDescriptorToSecurityDescriptorW(reinterpret_cast<const wchar_t*>(text.c_str()),
                                                             SDDL_REVISION_1, &descriptor_, nullptr);
        attributes_.lpSecurityDescriptor = descriptor_;
    }
    ~PlaceSecurity() { LocalFree(descriptor_); }
    PlaceSecurity(const PlaceSecurity&) = delete;
    PlaceSecurity& operator=(const PlaceSecurity&) = delete;

    bool Made() const { return descriptor_ != nullptr; }
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Whether this user owns the place's mutex. One that another user made
// first under this user's name could be held by them for ever, to stop
// every run of this user, and is not trusted.
bool OwnedBy(HANDLE mutex, PSID user) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool owned = owner != nullptr && EqualSid(owner, user);
    LocalFree(descriptor);
    return owned;
}

}  // namespace

bool TakeHelperPlace(HelperWork work) {
    ThisUser user;
    if (!user.Learn()) return true;
    const std::u16string sid = user.SidText();
    if (sid.empty()) return true;
    PlaceSecurity security(sid);
    if (!security.Made()) return true;
    UniqueHandle places[kHelperPlaces];
    HANDLE waited[kHelperPlaces];
    for (int place = 0; place < kHelperPlaces; ++place) {
        const std::u16string name = HelperPlaceName(sid, work, place + 1);
        places[place].reset(CreateMutexW(security.Attributes(), FALSE, reinterpret_cast<const wchar_t*>(name.c_str())));
        // A place this user cannot have as its own leaves the count to
        // whoever holds its name: the run goes on, unlimited, rather than
        // be stopped by another user.
        if (!places[place] || !OwnedBy(places[place].get(), user.Sid())) return true;
        waited[place] = places[place].get();
    }
    // WAIT_ABANDONED: a place's last owner ended without letting go, killed
    // perhaps; the place is free, and now this thread's until the process
    // ends. A helper whose folders answered at once frees its place within
    // moments: it is waited for that long.
    const DWORD taken = WaitForMultipleObjects(kHelperPlaces, waited, FALSE, kPlaceWaitMs);
    for (DWORD i = 0; i < kHelperPlaces; ++i) {
        if (taken == WAIT_OBJECT_0 + i || taken == WAIT_ABANDONED_0 + i) {
            // Held until this process ends, which lets it go.
            places[i].release();
            return true;
        }
    }
    return false;
}
