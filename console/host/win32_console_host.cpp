#include "host/win32_console_host.h"

#include <windows.h>

#include "host/output_file.h"
#include "host/win32_standard_stream.h"
#include "host/win32_file_access.h"

namespace {

// Frees a buffer the system allocated for a message.
struct LocalBuffer {
    wchar_t* text = nullptr;
    ~LocalBuffer() {
        if (text) LocalFree(text);
    }
};

bool IsLineBreakOrSpace(char16_t c) { return c == u'\r' || c == u'\n' || c == u' ' || c == u'\t'; }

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
    std::u16string message(reinterpret_cast<const char16_t*>(buffer.text), length);
    // Messages end in a line break and some hold several lines: one line.
    while (!message.empty() && IsLineBreakOrSpace(message.back())) message.pop_back();
    for (char16_t& c : message) {
        if (c < 0x20) c = u' ';
    }
    return message;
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
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

std::uint32_t Win32ConsoleHost::WriteOutputFile(const std::u16string& path, std::u16string_view text) {
    Win32FileAccess files;
    return ReplaceWhole(files, path, text);
}
