// An in-memory machine: registry keys of the 32-bit view with raw values,
// and file-system entries with attribute bits. Lookups ignore ASCII case,
// as the registry and the Windows file system do.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "check_cases.h"
#include "system_access.h"

class FakeSystemAccess final : public SystemAccess {
public:
    void AddKey(const std::u16string& path);
    // Adds the key too.
    void SetValue(const std::u16string& keyPath, const std::u16string& name, std::uint32_t type,
                  std::vector<std::uint8_t> bytes);
    // Makes the query of that value fail with this registry status.
    void SetQueryFailure(const std::u16string& keyPath, const std::u16string& name, std::int32_t status);
    void SetAttributes(const std::u16string& path, std::uint32_t attributes);
    // Makes the attribute query of path fail with this Windows error. A path
    // the machine does not hold fails with ERROR_FILE_NOT_FOUND.
    void SetAttributeError(const std::u16string& path, std::uint32_t error);

    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const override;
    AttributeQuery FileAttributes(const std::u16string& path) const override;

    // Every path whose attributes were asked for, in order.
    const std::vector<std::u16string>& AttributeQueries() const { return attributeQueries_; }

    struct StoredValue {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        std::int32_t failure;  // a status the query fails with, or 0
    };
    using Values = std::map<std::u16string, StoredValue>;

private:
    std::map<std::u16string, Values> keys_;            // by folded path
    std::map<std::u16string, AttributeQuery> attributes_;  // by folded path
    mutable std::vector<std::u16string> attributeQueries_;
};

// Adds one case's 32-bit record and its paths below root to a machine that
// may already hold others.
void PlaceCase(FakeSystemAccess& machine, const CheckCase& testCase, const std::u16string& root);

// A machine holding just that case.
FakeSystemAccess FakeMachineFor(const CheckCase& testCase, const std::u16string& root);
