#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check_cases.h"
#include "system_access.h"

// An in-memory machine: registry keys of both views with raw values, and
// file-system entries with attribute bits. Lookups ignore ASCII case, as the
// registry and the Windows file system do. A key implies its parents, as in
// the registry. Without a view named, a key is in the 32-bit view.
class FakeSystemAccess final : public SystemAccess {
public:
    void AddKey(const std::u16string& path, RegView view = RegView::Bits32);
    // Adds the key too.
    void SetValue(const std::u16string& keyPath, const std::u16string& name, std::uint32_t type,
                  std::vector<std::uint8_t> bytes, RegView view = RegView::Bits32);
    // Makes the query of that value fail with this registry status.
    void SetQueryFailure(const std::u16string& keyPath, const std::u16string& name, std::int32_t status);
    // Makes every open of path in view fail with this status (say, access
    // denied), whether the key is there or not.
    void SetOpenFailure(const std::u16string& path, RegView view, std::int32_t status);
    // Makes the listing of path's subkeys in view stop with this status
    // after its first subkey.
    void SetListFailure(const std::u16string& path, RegView view, std::int32_t status);
    // A 32-bit Windows: the 32-bit view alone. Both views otherwise.
    void SetSingleView() { singleView_ = true; }
    void SetAttributes(const std::u16string& path, std::uint32_t attributes);
    // Makes the attribute query of path fail with this Windows error. A path
    // the machine does not hold fails with ERROR_FILE_NOT_FOUND.
    void SetAttributeError(const std::u16string& path, std::uint32_t error);

    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const override;
    AttributeQuery FileAttributes(const std::u16string& path) const override;
    bool Has64BitView() const override { return !singleView_; }
    KeyOpening OpenKeyInView(const std::u16string& path, RegView view) const override;
    SubkeyListing ListSubkeys(const std::u16string& path, RegView view) const override;

    // Every path whose attributes were asked for, in order.
    const std::vector<std::u16string>& AttributeQueries() const { return attributeQueries_; }

    struct StoredValue {
        std::uint32_t type;
        std::vector<std::uint8_t> bytes;
        std::int32_t failure;  // a status the query fails with, or 0
    };
    using Values = std::map<std::u16string, StoredValue>;

private:
    struct StoredKey {
        std::u16string path;  // as first given
        Values values;
    };
    using Keys = std::map<std::u16string, StoredKey>;  // by folded path
    using Failures = std::map<std::pair<std::u16string, RegView>, std::int32_t>;

    Keys& KeysOf(RegView view) { return view == RegView::Bits32 ? keys32_ : keys64_; }
    const Keys& KeysOf(RegView view) const { return view == RegView::Bits32 ? keys32_ : keys64_; }
    StoredKey& Key(const std::u16string& path, RegView view);

    Keys keys32_;
    Keys keys64_;
    Failures openFailures_;
    Failures listFailures_;
    bool singleView_ = false;
    std::map<std::u16string, AttributeQuery> attributes_;  // by folded path
    mutable std::vector<std::u16string> attributeQueries_;
};

// Adds one case's records in both views and its paths below root to a machine that
// may already hold others.
void PlaceCase(FakeSystemAccess& machine, const CheckCase& testCase, const std::u16string& root);

// A machine holding just that case.
FakeSystemAccess FakeMachineFor(const CheckCase& testCase, const std::u16string& root);
