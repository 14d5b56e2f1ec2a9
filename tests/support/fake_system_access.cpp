#include "fake_system_access.h"

#include <algorithm>
#include <cstring>

#include "check_cases.h"
#include "release_catalogue.h"
#include "windows_error_codes.h"

namespace {

constexpr std::uint32_t kNormalFileAttribute = 0x80;

std::u16string Folded(std::u16string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; });
    return text;
}

// Behaves as RegQueryValueExW does: data larger than the buffer is reported
// with its full size and a "more data" status, and may leave part of itself
// in the buffer.
class FakeKey final : public RegistryKey {
public:
    explicit FakeKey(const FakeSystemAccess::Values& values) : values_(values) {}

    ValueQuery QueryValue(const std::u16string& name, char16_t* buffer, std::uint32_t byteCapacity) const override {
        const auto found = values_.find(Folded(name));
        if (found == values_.end()) return {static_cast<std::int32_t>(kErrorFileNotFound), 0, byteCapacity};
        const auto& [type, bytes, failure] = found->second;
        if (failure != 0) return {failure, 0, byteCapacity};
        const auto size = static_cast<std::uint32_t>(bytes.size());
        if (size != 0) std::memcpy(buffer, bytes.data(), std::min(size, byteCapacity));
        return {size > byteCapacity ? static_cast<std::int32_t>(kErrorMoreData) : 0, type, size};
    }

private:
    const FakeSystemAccess::Values& values_;
};

}  // namespace

FakeSystemAccess::StoredKey& FakeSystemAccess::Key(const std::u16string& path, RegView view) {
    StoredKey& key = KeysOf(view)[Folded(path)];
    if (key.path.empty()) key.path = path;
    return key;
}

void FakeSystemAccess::AddKey(const std::u16string& path, RegView view) { Key(path, view); }

void FakeSystemAccess::SetValue(const std::u16string& keyPath, const std::u16string& name, std::uint32_t type,
                                std::vector<std::uint8_t> bytes, RegView view) {
    Key(keyPath, view).values[Folded(name)] = {type, std::move(bytes), 0};
}

void FakeSystemAccess::SetQueryFailure(const std::u16string& keyPath, const std::u16string& name,
                                       std::int32_t status) {
    Key(keyPath, RegView::Bits32).values[Folded(name)] = {0, {}, status};
}

void FakeSystemAccess::SetOpenFailure(const std::u16string& path, RegView view, std::int32_t status) {
    openFailures_[{Folded(path), view}] = status;
}

void FakeSystemAccess::SetListFailure(const std::u16string& path, RegView view, std::int32_t status) {
    listFailures_[{Folded(path), view}] = status;
}

void FakeSystemAccess::SetAttributes(const std::u16string& path, std::uint32_t attributes) {
    attributes_[Folded(path)] = {attributes, 0};
}

void FakeSystemAccess::SetAttributeError(const std::u16string& path, std::uint32_t error) {
    attributes_[Folded(path)] = {kInvalidFileAttributes, error};
}

std::unique_ptr<RegistryKey> FakeSystemAccess::OpenLocalMachineKey(const std::u16string& path) const {
    return OpenKeyInView(path, RegView::Bits32).key;
}

KeyOpening FakeSystemAccess::OpenKeyInView(const std::u16string& path, RegView view) const {
    const std::u16string folded = Folded(path);
    const auto failure = openFailures_.find({folded, view});
    if (failure != openFailures_.end()) return {failure->second, nullptr};
    const Keys& keys = KeysOf(view);
    const auto found = keys.find(folded);
    if (found != keys.end()) return {0, std::make_unique<FakeKey>(found->second.values)};
    // A key below it makes it exist, without values of its own.
    static const Values kNoValues;
    const auto below = keys.lower_bound(folded + u"\\");
    if (below != keys.end() && below->first.compare(0, folded.size() + 1, folded + u"\\") == 0) {
        return {0, std::make_unique<FakeKey>(kNoValues)};
    }
    return {static_cast<std::int32_t>(kErrorFileNotFound), nullptr};
}

SubkeyListing FakeSystemAccess::ListSubkeys(const std::u16string& path, RegView view) const {
    SubkeyListing listing{OpenKeyInView(path, view).status, 0, {}};
    if (listing.openStatus != 0) return listing;
    const std::u16string prefix = Folded(path) + u"\\";
    std::vector<std::u16string> folded;
    for (const auto& [key, stored] : KeysOf(view)) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t end = key.find(u'\\', prefix.size());
        const std::u16string child = key.substr(prefix.size(), end - prefix.size());
        if (!folded.empty() && folded.back() == child) continue;
        folded.push_back(child);
        // The name as first given.
        listing.names.push_back(stored.path.substr(prefix.size(), child.size()));
    }
    const auto failure = listFailures_.find({Folded(path), view});
    if (failure != listFailures_.end()) {
        listing.listStatus = failure->second;
        if (listing.names.size() > 1) listing.names.resize(1);
    }
    return listing;
}

AttributeQuery FakeSystemAccess::FileAttributes(const std::u16string& path) const {
    attributeQueries_.push_back(path);
    const auto found = attributes_.find(Folded(path));
    if (found == attributes_.end()) return {kInvalidFileAttributes, kErrorFileNotFound};
    return found->second;
}

void PlaceCase(FakeSystemAccess& machine, const CheckCase& testCase, const std::u16string& root) {
    const std::u16string keyPath = KeyPathFor(testCase.code);
    if (testCase.key32) machine.AddKey(keyPath, RegView::Bits32);
    if (testCase.key64) machine.AddKey(keyPath, RegView::Bits64);
    for (const FixtureValue& value : testCase.values) {
        machine.SetValue(keyPath, value.name, value.type, ValueBytes(value, root),
                         value.view == View::Registry32 ? RegView::Bits32 : RegView::Bits64);
    }
    for (const FixturePath& path : testCase.paths) {
        machine.SetAttributes(root + u"\\" + path.relative,
                              path.kind == PathKind::Folder ? kDirectoryAttribute : kNormalFileAttribute);
    }
}

FakeSystemAccess FakeMachineFor(const CheckCase& testCase, const std::u16string& root) {
    FakeSystemAccess machine;
    PlaceCase(machine, testCase, root);
    return machine;
}
