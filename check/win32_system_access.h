// The release check's access to this Windows machine.
#pragma once

#include "system_access.h"

class Win32SystemAccess final : public SystemAccess {
public:
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const override;
    AttributeQuery FileAttributes(const std::u16string& path) const override;
    bool Has64BitView() const override;
    KeyOpening OpenKeyInView(const std::u16string& path, RegView view) const override;
    SubkeyListing ListSubkeys(const std::u16string& path, RegView view) const override;
};

const SystemAccess& ThisMachine();

