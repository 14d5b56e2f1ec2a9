#include "win32_system_access.h"

#include <windows.h>

#include "windows_error_codes.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

// The portable code names the values and errors it tells apart itself.
static_assert(kInvalidFileAttributes == INVALID_FILE_ATTRIBUTES && kDirectoryAttribute == FILE_ATTRIBUTE_DIRECTORY);
static_assert(kTypeString == REG_SZ && kTypeExpandString == REG_EXPAND_SZ);
static_assert(kErrorFileNotFound == ERROR_FILE_NOT_FOUND && kErrorPathNotFound == ERROR_PATH_NOT_FOUND &&
              kErrorAccessDenied == ERROR_ACCESS_DENIED && kErrorInvalidDrive == ERROR_INVALID_DRIVE &&
              kErrorNotReady == ERROR_NOT_READY && kErrorInvalidName == ERROR_INVALID_NAME &&
              kErrorBadPathname == ERROR_BAD_PATHNAME && kErrorMoreData == ERROR_MORE_DATA);
static_assert(kErrorNetworkAccessDenied == ERROR_NETWORK_ACCESS_DENIED && kErrorLogonFailure == ERROR_LOGON_FAILURE);
static_assert(kErrorRemNotList == ERROR_REM_NOT_LIST && kErrorBadNetpath == ERROR_BAD_NETPATH &&
              kErrorNetworkBusy == ERROR_NETWORK_BUSY && kErrorDevNotExist == ERROR_DEV_NOT_EXIST &&
              kErrorBadNetResp == ERROR_BAD_NET_RESP && kErrorUnexpNetErr == ERROR_UNEXP_NET_ERR &&
              kErrorNetnameDeleted == ERROR_NETNAME_DELETED && kErrorBadNetName == ERROR_BAD_NET_NAME &&
              kErrorConnectionUnavail == ERROR_CONNECTION_UNAVAIL && kErrorNoNetOrBadPath == ERROR_NO_NET_OR_BAD_PATH &&
              kErrorNoNetwork == ERROR_NO_NETWORK && kErrorConnectionRefused == ERROR_CONNECTION_REFUSED &&
              kErrorNetworkUnreachable == ERROR_NETWORK_UNREACHABLE &&
              kErrorHostUnreachable == ERROR_HOST_UNREACHABLE && kErrorConnectionAborted == ERROR_CONNECTION_ABORTED &&
              kErrorNotConnected == ERROR_NOT_CONNECTED);

namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The setup records live in the 32-bit registry view. A 32-bit process sees
// it without asking; a 64-bit one must name it.
constexpr REGSAM kReadAccess = KEY_READ
#ifdef _WIN64
                               | KEY_WOW64_32KEY
#endif
    ;

class Win32RegistryKey final : public RegistryKey {
public:
    explicit Win32RegistryKey(HKEY key) : key_(key) {}
    ~Win32RegistryKey() override { RegCloseKey(key_); }
    Win32RegistryKey(const Win32RegistryKey&) = delete;
    Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

    ValueQuery QueryValue(const std::u16string& name, char16_t* buffer, std::uint32_t byteCapacity) const override {
        DWORD type = 0;
        DWORD bytes = byteCapacity;
        const LSTATUS status =
            RegQueryValueExW(key_, Wide(name), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        return {static_cast<std::int32_t>(status), type, bytes};
    }

private:
    HKEY key_;
};

// Owns a freshly opened key until it is handed to its wrapper, so that the
// key is closed even if allocating the wrapper fails.
struct KeyGuard {
    HKEY key = nullptr;
    ~KeyGuard() { if (key) RegCloseKey(key); }
    KeyGuard() = default;
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;
};

// A 32-bit process sees the 32-bit view unasked, on any Windows; a 64-bit
// one must name it. The 64-bit view is asked for only where there is one.
REGSAM ViewAccess(RegView view) {
    if (view == RegView::Bits64) return KEY_READ | KEY_WOW64_64KEY;
    return kReadAccess;
}

bool HasTwoViews() {
#ifdef _WIN64
    return true;
#else
    // FALSE on 32-bit Windows: a 32-bit process there is not under WOW64.
    BOOL underWow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &underWow64) && underWow64;
#endif
}

// A registry name is at most 255 characters.
constexpr DWORD kKeyNameUnits = 256;

}  // namespace

std::unique_ptr<RegistryKey> Win32SystemAccess::OpenLocalMachineKey(const std::u16string& path) const {
    KeyGuard guard;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(path), 0, kReadAccess, &guard.key) != ERROR_SUCCESS) {
        guard.key = nullptr;
        return nullptr;
    }
    auto key = std::make_unique<Win32RegistryKey>(guard.key);
    guard.key = nullptr;
    return key;
}

// Asked afresh each time: one cheap call, a handful of times a run, costs
// less than the thread-safe guard a cached answer would need.
bool Win32SystemAccess::Has64BitView() const { return HasTwoViews(); }

KeyOpening Win32SystemAccess::OpenKeyInView(const std::u16string& path, RegView view) const {
    KeyGuard guard;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(path), 0, ViewAccess(view), &guard.key);
    if (status != ERROR_SUCCESS) {
        guard.key = nullptr;
        return {static_cast<std::int32_t>(status), nullptr};
    }
    auto key = std::make_unique<Win32RegistryKey>(guard.key);
    guard.key = nullptr;
    return {0, std::move(key)};
}

SubkeyListing Win32SystemAccess::ListSubkeys(const std::u16string& path, RegView view) const {
    SubkeyListing listing{0, 0, {}};
    KeyGuard guard;
    const LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(path), 0, ViewAccess(view), &guard.key);
    if (opened != ERROR_SUCCESS) {
        guard.key = nullptr;
        listing.openStatus = static_cast<std::int32_t>(opened);
        return listing;
    }
    wchar_t name[kKeyNameUnits];
    for (DWORD index = 0;; ++index) {
        DWORD units = kKeyNameUnits;
        const LSTATUS status = RegEnumKeyExW(guard.key, index, name, &units, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            listing.listStatus = static_cast<std::int32_t>(status);
            break;
        }
        listing.names.emplace_back(reinterpret_cast<const char16_t*>(name), units);
    }
    return listing;
}

AttributeQuery Win32SystemAccess::FileAttributes(const std::u16string& path) const {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    // Nothing may run between the query and reading its error.
    const DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    return {attributes, error};
}

namespace {
// Holds no state: made before the program starts, with no guard around it.
const Win32SystemAccess kThisMachine;
}  // namespace

const SystemAccess& ThisMachine() { return kThisMachine; }
