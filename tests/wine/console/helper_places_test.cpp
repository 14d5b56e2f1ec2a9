// The places of waiting helpers (helper/win32_helper_places.h) as threads
// of this process take them: each place is a mutex, owned by the thread
// that took it until that thread ends, as a helper's main thread owns its
// place until the helper ends. At most four are taken, an ended holder
// frees its place, and a place whose name another user made first lifts
// the bound rather than stop the run.
//
// Prints a PASS or FAIL line per case and "N passed, N failed" as the very
// last line; exits 0 only if all passed.
#include <windows.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

#include "helper/helper_start.h"
#include "helper/win32_helper_places.h"
#include "host/win32_handles.h"
#include "tally.h"

namespace {

// A thread that takes a place for work and holds it until told to end.
class Holder {
public:
    explicit Holder(HelperWork work) : work_(work), end_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_.reset(CreateThread(nullptr, 0, Hold, this, 0, nullptr));
        WaitForSingleObject(answered_.get(), INFINITE);
    }
    ~Holder() { End(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Took() const { return took_; }
    // Ends the thread, which lets go of its place without releasing it.
    void End() {
        SetEvent(end_.get());
        if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }

private:
    static DWORD WINAPI Hold(void* parameter) {
        auto& holder = *static_cast<Holder*>(parameter);
        holder.took_ = TakeHelperPlace(holder.work_);
        SetEvent(holder.answered_.get());
        WaitForSingleObject(holder.end_.get(), INFINITE);
        return 0;
    }

    const HelperWork work_;
    bool took_ = false;
    UniqueHandle end_;
    UniqueHandle answered_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    UniqueHandle thread_;
};

std::u16string ThisUsersSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    const UniqueHandle owned(token);
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } buffer{};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, &buffer, sizeof buffer, &size);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(buffer.user.User.Sid, &text);
    std::u16string sid(reinterpret_cast<const char16_t*>(text));
    LocalFree(text);
    return sid;
}

void FourPlacesAndAnEndedHolderFreesOne(Tally& tally) {
    std::vector<std::unique_ptr<Holder>> holders;
    for (int i = 0; i < kHelperPlaces; ++i) holders.push_back(std::make_unique<Holder>(HelperWork::ReportFile));
    bool all = true;
    for (const auto& holder : holders) all = all && holder->Took();
    tally.Check(all, "four helpers take the four places");
    {
        const Holder fifth(HelperWork::ReportFile);
        tally.Check(!fifth.Took(), "a fifth finds none free");
    }
    tally.Check(Holder(HelperWork::Folders).Took(), "the other work's places are its own");
    holders[1]->End();
    tally.Check(Holder(HelperWork::ReportFile).Took(), "a helper that ended without letting go frees its place");
}

void APlaceAnotherUserMadeFirstLiftsTheBound(Tally& tally) {
    // Place 3 of the folders made first by someone else: owned by the
    // Users group, open to everyone.
    const std::u16string name = HelperPlaceName(ThisUsersSid(), HelperWork::Folders, 3);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BUD:(A;;GA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const UniqueHandle squatted(CreateMutexW(&attributes, TRUE, reinterpret_cast<const wchar_t*>(name.c_str())));
    LocalFree(descriptor);
    tally.Check(squatted != nullptr, "another owner's mutex is made", std::to_string(GetLastError()));

    std::vector<std::unique_ptr<Holder>> holders;
    for (int i = 0; i <= kHelperPlaces; ++i) holders.push_back(std::make_unique<Holder>(HelperWork::Folders));
    bool all = true;
    for (const auto& holder : holders) all = all && holder->Took();
    tally.Check(all, "with a place another owner holds, no run is stopped");
}

}  // namespace

int wmain() {
    Tally tally;
    FourPlacesAndAnEndedHolderFreesOne(tally);
    APlaceAnotherUserMadeFirstLiftsTheBound(tally);
    return tally.Summarise();
}
