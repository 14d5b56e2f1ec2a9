#include "host/win32_file_access.h"

#include <windows.h>

#include "host/win32_handles.h"
#include "host/win32_standard_stream.h"

static_assert(kErrorSharingViolation == ERROR_SHARING_VIOLATION && kErrorLockViolation == ERROR_LOCK_VIOLATION &&
                  kErrorNotWithinDeadline == ERROR_TIMEOUT,
              "the error codes are Windows'");

namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Owns an open file.
class File {
public:
    explicit File(HANDLE handle) : handle_(handle) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    // Closes now, telling whether the system took the file whole.
    DWORD Close() {
        const BOOL closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed ? ERROR_SUCCESS : LastError();
    }

private:
    HANDLE handle_;
};

}  // namespace

FileAccess::Written Win32FileAccess::WriteNew(const std::u16string& path, std::u16string_view text) {
    // Not shared: until it is closed, no other run can remove it as left over.
    File file(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return {LastError(), false};
    if (const DWORD error = WriteUtf8(file.get(), text)) return {error, true};
    if (!FlushFileBuffers(file.get())) return {LastError(), true};
    return {file.Close(), true};
}

std::uint32_t Win32FileAccess::MoveReplacing(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? ERROR_SUCCESS
                                                                                                  : LastError();
}

std::uint32_t Win32FileAccess::Delete(const std::u16string& path) {
    return DeleteFileW(Wide(path)) ? ERROR_SUCCESS : LastError();
}

bool Win32FileAccess::IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint32_t Win32FileAccess::WriteDevice(const std::u16string& path, std::u16string_view text) {
    File device(CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (device.get() == INVALID_HANDLE_VALUE) return LastError();
    if (const DWORD error = WriteUtf8(device.get(), text)) return error;
    return device.Close();
}

void Win32FileAccess::Pause(std::uint32_t milliseconds) { Sleep(milliseconds); }
