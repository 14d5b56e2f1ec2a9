#include "installed_record.h"

#include "release_catalogue.h"
#include "release_check.h"

void SetStringValue(FakeSystemAccess& machine, std::int32_t code, const std::u16string& name, std::u16string_view text,
                    RegView view) {
    machine.SetValue(KeyPathFor(code), name, kTypeString, TerminatedStringBytes(text), view);
}

void AddRecord(FakeSystemAccess& machine, std::int32_t code, const std::array<std::u16string, 4>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SetStringValue(machine, code, FormatWithCode(ValueNameFormats().at(i), code), texts[i]);
    }
}

void AddSoundRecord(FakeSystemAccess& machine, std::int32_t code) {
    const std::string digits = std::to_string(code);
    const std::u16string folder = u"C:\\R" + std::u16string(digits.begin(), digits.end());
    AddRecord(machine, code, {folder, folder, folder, folder});
    machine.SetAttributes(folder, kDirectoryAttribute);
}

FakeSystemAccess MachineWithSoundRecords(std::initializer_list<std::int32_t> codes) {
    FakeSystemAccess machine;
    for (const std::int32_t code : codes) AddSoundRecord(machine, code);
    return machine;
}
