#include "system_access.h"

#include "windows_error_codes.h"

bool SystemAccess::Has64BitView() const { return false; }

KeyOpening SystemAccess::OpenKeyInView(const std::u16string& path, RegView view) const {
    std::unique_ptr<RegistryKey> key = view == RegView::Bits32 ? OpenLocalMachineKey(path) : nullptr;
    const auto status = static_cast<std::int32_t>(key ? 0 : kErrorFileNotFound);
    return {status, std::move(key)};
}

SubkeyListing SystemAccess::ListSubkeys(const std::u16string&, RegView) const {
    return {static_cast<std::int32_t>(kErrorFileNotFound), 0, {}};
}
