// FileAccess on Windows. Every call exists on Windows XP.
#pragma once

#include "host/output_file.h"

class Win32FileAccess final : public FileAccess {
public:
    Written WriteNew(const std::u16string& path, std::u16string_view text) override;
    std::uint32_t MoveReplacing(const std::u16string& from, const std::u16string& to) override;
    std::uint32_t Delete(const std::u16string& path) override;
    bool IsFolder(const std::u16string& path) override;
    std::uint32_t WriteDevice(const std::u16string& path, std::u16string_view text) override;
    void Pause(std::uint32_t milliseconds) override;
};
