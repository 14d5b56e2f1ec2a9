// tallisk-check's surroundings on Windows: the process's standard handles,
// the system's messages, its computer name and clocks, and the report file.
// Every call exists on Windows XP.
#pragma once

#include "host/console_host.h"

class Win32ConsoleHost final : public ConsoleHost {
public:
    std::uint32_t Write(StandardStream stream, std::u16string_view text) override;
    std::u16string ErrorMessage(std::uint32_t error) const override;
    std::optional<std::u16string> ComputerName() const override;
    UtcTime Now() const override;
    std::uint32_t MillisecondsSinceStart() const override;
    std::uint32_t Ticks() const override;
    // Through a helper process (win32_folder_helper.h), so that a file server
    // that never answers holds up the helper and not this process.
    std::uint32_t WriteOutputFile(const std::u16string& path, std::u16string_view text,
                                  std::uint32_t millisecondsLeft) override;
};
