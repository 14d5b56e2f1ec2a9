// tallisk-check's surroundings on Windows: the process's standard handles,
// the system's messages, its computer name and the date.
// Every call exists on Windows XP.
#pragma once

#include "host/console_host.h"

class Win32ConsoleHost final : public ConsoleHost {
public:
    std::uint32_t Write(StandardStream stream, std::u16string_view text) override;
    std::u16string ErrorMessage(std::uint32_t error) const override;
    std::optional<std::u16string> ComputerName() const override;
    UtcTime Now() const override;
};
