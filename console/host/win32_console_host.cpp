#include "host/win32_console_host.h"

#include <windows.h>

#include "host/win32_standard_stream.h"
#include "text/line_rules.h"

namespace {

// Frees a buffer the system allocated for a message.
struct LocalBuffer {
    wchar_t* text = nullptr;
    ~LocalBuffer() {
        if (text) LocalFree(text);
    }
};

}  // namespace

std::uint32_t Win32ConsoleHost::Write(StandardStream stream, std::u16string_view text) {
    return WriteStandard(stream, text);
}

std::u16string Win32ConsoleHost::ErrorMessage(std::uint32_t error) const {
    LocalBuffer buffer;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
    if (length == 0 || buffer.text == nullptr) return {};
    return SystemMessageLine(std::u16string(reinterpret_cast<const char16_t*>(buffer.text), length));
}

std::optional<std::u16string> Win32ConsoleHost::ComputerName() const {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(name), size);
}

UtcTime Win32ConsoleHost::Now() const {
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}
