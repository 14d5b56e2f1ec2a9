#include "check_all_workload.h"

#include <optional>
#include <string_view>

#include "check_cases.h"
#include "folder_path.h"
#include "readable_text.h"
#include "release_catalogue.h"
#include "release_check.h"
#include "sample_machine.h"

namespace {

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The same view of the registry the check uses.
constexpr REGSAM kReadAccess = KEY_READ
#ifdef _WIN64
                               | KEY_WOW64_32KEY
#endif
    ;

// The counted key forwards to the real one and counts its close.
class CountingKey final : public RegistryKey {
public:
    CountingKey(std::unique_ptr<RegistryKey> inner, CallCounts& counts) : inner_(std::move(inner)), counts_(counts) {}
    ~CountingKey() override { ++counts_.keyCloses; }
    CountingKey(const CountingKey&) = delete;
    CountingKey& operator=(const CountingKey&) = delete;

    ValueQuery QueryValue(const std::u16string& name, char16_t* buffer, std::uint32_t byteCapacity) const override {
        ++counts_.valueQueries;
        return inner_->QueryValue(name, buffer, byteCapacity);
    }

private:
    std::unique_ptr<RegistryKey> inner_;
    CallCounts& counts_;
};

// Closes the key when the release's calls are done, as the check does.
struct ScopedKey {
    HKEY key = nullptr;
    ScopedKey() = default;
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    ~ScopedKey() {
        if (key != nullptr) RegCloseKey(key);
    }
};

}  // namespace

std::u16string CheckAllText() {
    std::u16string text;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        text += CheckRelease(row->label, row->code);
        text += u"\r\n";
    }
    return text;
}

std::u16string CheckAllText(const SystemAccess& system) {
    std::u16string text;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        text += CheckRelease(row->label, row->code, system);
        text += u"\r\n";
    }
    return text;
}

std::u16string ExpectedSampleText(const std::u16string& root) {
    std::u16string text;
    for (const CheckCase& release : SampleMachine()) {
        text += WithRoot(release.expected, root);
        text += u"\r\n";
    }
    return text;
}

std::unique_ptr<RegistryKey> CountingAccess::OpenLocalMachineKey(const std::u16string& path) const {
    ++counts_.keyOpens;
    std::unique_ptr<RegistryKey> key = inner_.OpenLocalMachineKey(path);
    if (!key) return nullptr;
    return std::make_unique<CountingKey>(std::move(key), counts_);
}

AttributeQuery CountingAccess::FileAttributes(const std::u16string& path) const {
    ++counts_.attributeQueries;
    return inner_.FileAttributes(path);
}

BareCalls::BareCalls() {
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        Release release{Wide(KeyPathFor(row->code)), {}};
        for (const char16_t* format : kValueNameTemplates) {
            release.valueNames.push_back(Wide(FormatWithCode(format, row->code)));
        }
        releases_.push_back(std::move(release));
    }
}

CallCounts BareCalls::Run() {
    CallCounts counts;
    for (const Release& release : releases_) {
        ScopedKey opened;
        ++counts.keyOpens;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, release.keyPath.c_str(), 0, kReadAccess, &opened.key) != ERROR_SUCCESS) {
            opened.key = nullptr;
            continue;
        }
        ++counts.keyCloses;  // by opened, at the end of this release
        for (const std::wstring& name : release.valueNames) {
            buffer_.fill(0);
            DWORD type = 0;
            DWORD bytes = kValueByteLimit;
            ++counts.valueQueries;
            const LSTATUS status =
                RegQueryValueExW(opened.key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer_.data()), &bytes);
            // The check's own rules decide which values get an attribute
            // query: a readable string that is a full path.
            const std::optional<std::u16string_view> text =
                ReadableString({static_cast<std::int32_t>(status), type, bytes}, buffer_);
            if (text && IsFullPath(*text)) {
                ++counts.attributeQueries;
                // The text ends at the buffer's first zero unit, so the
                // buffer itself is the zero-terminated path. The check reads
                // the error of a failed query at once.
                const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(buffer_.data()));
                sink_ += attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : attributes;
            }
        }
    }
    return counts;
}
