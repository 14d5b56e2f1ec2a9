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

void FakeSystemAccess::AddKey(const std::u16string& path) { keys_[Folded(path)]; }

void FakeSystemAccess::SetValue(const std::u16string& keyPath, const std::u16string& name, std::uint32_t type,
                                std::vector<std::uint8_t> bytes) {
    keys_[Folded(keyPath)][Folded(name)] = {type, std::move(bytes), 0};
}

void FakeSystemAccess::SetQueryFailure(const std::u16string& keyPath, const std::u16string& name,
                                       std::int32_t status) {
    keys_[Folded(keyPath)][Folded(name)] = {0, {}, status};
}

void FakeSystemAccess::SetAttributes(const std::u16string& path, std::uint32_t attributes) {
    attributes_[Folded(path)] = {attributes, 0};
}

void FakeSystemAccess::SetAttributeError(const std::u16string& path, std::uint32_t error) {
    attributes_[Folded(path)] = {kInvalidFileAttributes, error};
}

std::unique_ptr<RegistryKey> FakeSystemAccess::OpenLocalMachineKey(const std::u16string& path) const {
    const auto found = keys_.find(Folded(path));
    if (found == keys_.end()) return nullptr;
    return std::make_unique<FakeKey>(found->second);
}

AttributeQuery FakeSystemAccess::FileAttributes(const std::u16string& path) const {
    attributeQueries_.push_back(path);
    const auto found = attributes_.find(Folded(path));
    if (found == attributes_.end()) return {kInvalidFileAttributes, kErrorFileNotFound};
    return found->second;
}

void PlaceCase(FakeSystemAccess& machine, const CheckCase& testCase, const std::u16string& root) {
    const std::u16string keyPath = KeyPathFor(testCase.code);
    if (testCase.key32) machine.AddKey(keyPath);
    for (const FixtureValue& value : testCase.values) {
        if (value.view == View::Registry32) machine.SetValue(keyPath, value.name, value.type, ValueBytes(value, root));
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
