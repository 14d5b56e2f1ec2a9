#include "host/win32_standard_stream.h"

#include <windows.h>

#include <algorithm>

#include "host/win32_handles.h"
#include "text/utf8.h"
#include "utf16_units.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

namespace {

// Older consoles refuse large single writes; a chunk never splits a
// surrogate pair, so each chunk is whole text.
constexpr std::size_t kConsoleChunkUnits = 8192;

DWORD WriteConsoleText(HANDLE console, std::u16string_view text) {
    while (!text.empty()) {
        std::size_t count = std::min(text.size(), kConsoleChunkUnits);
        if (count < text.size() && IsHighSurrogate(text[count - 1])) --count;
        DWORD written = 0;
        if (!WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data()), static_cast<DWORD>(count),
                           &written, nullptr)) {
            return LastError();
        }
        if (written == 0) return ERROR_WRITE_FAULT;
        text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
    return ERROR_SUCCESS;
}

}  // namespace

std::uint32_t WriteBytes(void* file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return LastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return ERROR_SUCCESS;
}

// Encodes through a buffer on the stack, so that writing allocates nothing
// and so cannot fail for want of memory once the text is made.
std::uint32_t WriteUtf8(void* file, std::u16string_view text) {
    char piece[4096];
    while (!text.empty()) {
        const std::size_t count = EncodeUtf8Part(text, piece, sizeof piece);
        if (const DWORD error = WriteBytes(file, std::string_view(piece, count))) return error;
    }
    return ERROR_SUCCESS;
}

std::uint32_t WriteStandard(StandardStream stream, std::u16string_view text) {
    if (text.empty()) return ERROR_SUCCESS;
    // Not owned: the standard handles belong to the process and stay open.
    const HANDLE handle = GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr) return ERROR_SUCCESS;
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return WriteConsoleText(handle, text);
    return WriteUtf8(handle, text);
}
