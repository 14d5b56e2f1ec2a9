#include "win32_system_access.h"

#include <windows.h>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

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
};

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

std::uint32_t Win32SystemAccess::FileAttributes(const std::u16string& path) const {
    return GetFileAttributesW(Wide(path));
}

const SystemAccess& ThisMachine() {
    static const Win32SystemAccess machine;
    return machine;
}
