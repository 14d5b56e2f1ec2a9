// version <exe>: the version block of an executable, read with the same
// calls Explorer's property page uses.
#include <cstdint>
#include <cstdio>

#include "commands.h"
#include "json.h"

namespace driver {

namespace {

constexpr const wchar_t* kStringNames[] = {
    L"Comments",       L"CompanyName",  L"FileDescription", L"FileVersion",      L"InternalName",
    L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename", L"PrivateBuild", L"ProductName",
    L"ProductVersion", L"SpecialBuild",
};

std::wstring Dotted(DWORD high, DWORD low) {
    return std::to_wstring(HIWORD(high)) + L'.' + std::to_wstring(LOWORD(high)) + L'.' + std::to_wstring(HIWORD(low)) +
           L'.' + std::to_wstring(LOWORD(low));
}

std::wstring Hex4(unsigned value) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%04x", value & 0xFFFF);
    return text;
}

}  // namespace

std::string Version(const Options&, const Arguments& args) {
    const std::wstring& path = args.at(0);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) throw DriverError(L"no version block in " + path);
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) throw DriverError(L"cannot read " + path);

    void* found = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
        throw DriverError(L"no fixed version information");
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    const std::string fixedJson = JsonObject()
                                      .Number("signature", fixed->dwSignature)
                                      .Text("fileVersion", Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS))
                                      .Text("productVersion",
                                            Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS))
                                      .Number("fileType", fixed->dwFileType)
                                      .Number("fileFlags", fixed->dwFileFlags & fixed->dwFileFlagsMask)
                                      .str();

    // Strings are read for each translation the block lists.
    JsonArray translations;
    JsonObject tables;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &found, &length)) {
        const auto* pairs = static_cast<const WORD*>(found);
        for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
            const std::wstring id = Hex4(pairs[i]) + Hex4(pairs[i + 1]);
            translations.Text(id);
            JsonObject strings;
            for (const wchar_t* name : kStringNames) {
                void* value = nullptr;
                UINT units = 0;
                if (VerQueryValueW(block.data(), (L"\\StringFileInfo\\" + id + L"\\" + name).c_str(), &value,
                                   &units)) {
                    // units counts the terminator where there is one.
                    std::wstring text(static_cast<const wchar_t*>(value), units);
                    while (!text.empty() && text.back() == L'\0') text.pop_back();
                    strings.Text(std::string(name, name + wcslen(name)), text);
                }
            }
            tables.Raw(std::string(id.begin(), id.end()), strings.str());
        }
    }
    return JsonObject().Raw("fixed", fixedJson).Raw("translations", translations.str()).Raw("strings", tables.str()).str();
}

}  // namespace driver
