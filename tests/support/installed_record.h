// Setup records written into the in-memory machine as an installer writes
// them: REG_SZ values, each with its terminating zero.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fake_system_access.h"

// One REG_SZ value in release code's record; adds the record's key too.
void SetStringValue(FakeSystemAccess& machine, std::int32_t code, const std::u16string& name, std::u16string_view text,
                    RegView view = RegView::Bits32);

// Release code's record with its four values, in template order, holding
// these texts. No folder is made: the caller says which of them exist.
void AddRecord(FakeSystemAccess& machine, std::int32_t code, const std::array<std::u16string, 4>& texts);

// Release code's sound record: all four values name C:\R<code>, a folder.
void AddSoundRecord(FakeSystemAccess& machine, std::int32_t code);

// A machine holding a sound record for each code and nothing else.
FakeSystemAccess MachineWithSoundRecords(std::initializer_list<std::int32_t> codes);
