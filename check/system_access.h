// The narrow seam between the release check and the machine: registry reads
// below HKEY_LOCAL_MACHINE and folder attribute queries. Windows provides one
// implementation, the unit tests an in-memory one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
inline constexpr std::uint32_t kDirectoryAttribute = 0x10;

inline constexpr std::uint32_t kTypeString = 1;          // REG_SZ
inline constexpr std::uint32_t kTypeExpandString = 2;    // REG_EXPAND_SZ

// What a value query reports, as the registry reports it: status 0 on
// success, the value's type and the number of bytes stored.
struct ValueQuery {
    std::int32_t status;
    std::uint32_t type;
    std::uint32_t byteCount;
};

// What one attribute query reports: the attribute bits, or
// kInvalidFileAttributes and the system's error for that very query (read
// at once, before any other call can replace it). error is 0 when the
// attributes are valid.
struct AttributeQuery {
    std::uint32_t attributes;
    std::uint32_t error;
};

// An opened registry key; closed when the object goes.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // Reads at most byteCapacity bytes of the value into buffer.
    virtual ValueQuery QueryValue(const std::u16string& name, char16_t* buffer,
                                  std::uint32_t byteCapacity) const = 0;
};

// The registry views of 64-bit Windows, by the width of the programs that
// see each without asking. 32-bit Windows has one, counted as the 32-bit one.
enum class RegView { Bits32 = 32, Bits64 = 64 };

// An open as the registry reports it: the key on status 0, else the status.
struct KeyOpening {
    std::int32_t status;
    std::unique_ptr<RegistryKey> key;
};

// The names of a key's subkeys: the status of opening the key, then of the
// listing, which is 0 only when it went to the end. A listing that failed
// keeps the names read before the failure.
struct SubkeyListing {
    std::int32_t openStatus;
    std::int32_t listStatus;
    std::vector<std::u16string> names;
};

class SystemAccess {
public:
    virtual ~SystemAccess() = default;
    // Opens path below HKEY_LOCAL_MACHINE in the 32-bit view for reading;
    // null when that fails.
    virtual std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const = 0;
    // The attribute bits of path, or kInvalidFileAttributes with the reason.
    virtual AttributeQuery FileAttributes(const std::u16string& path) const = 0;

    // Whether the machine has the 64-bit view beside the 32-bit one: on
    // 64-bit Windows, not on 32-bit Windows.
    virtual bool Has64BitView() const = 0;
    // Opens path below HKEY_LOCAL_MACHINE in view for reading, read-only.
    virtual KeyOpening OpenKeyInView(const std::u16string& path, RegView view) const = 0;
    // Lists the subkeys of path below HKEY_LOCAL_MACHINE in view.
    virtual SubkeyListing ListSubkeys(const std::u16string& path, RegView view) const = 0;
};
