#include "host/win32_console_host.h"

#include <windows.h>

#include "helper/folder_query_protocol.h"
#include "helper/win32_helper_conversation.h"
#include "host/win32_handles.h"
#include "host/win32_standard_stream.h"
#include "one_line_text.h"
#include "small_division.h"

namespace {

// Frees a buffer the system allocated for a message.
struct LocalBuffer {
    wchar_t* text = nullptr;
    ~LocalBuffer() {
        if (text) LocalFree(text);
    }
};

// The longest path Windows accepts, with its terminating zero.
constexpr DWORD kLongestFullPath = 32768;
constexpr std::uint16_t kFileTimeUnitsPerMillisecond = 10000;  // of 100 ns
// How long the helper's answer about the report file may take to arrive.
constexpr std::uint32_t kAnswerTravelMs = 50;

ULONGLONG FileTimeUnits(const FILETIME& time) {
    return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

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

std::uint32_t Win32ConsoleHost::MillisecondsSinceStart() const {
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    GetSystemTimeAsFileTime(&now);
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const ULONGLONG createdUnits = FileTimeUnits(created);
    const ULONGLONG nowUnits = FileTimeUnits(now);
    // A clock set back since the start leaves nothing spent.
    if (nowUnits <= createdUnits) return 0;
    std::uint64_t spent = nowUnits - createdUnits;
    DivideInPlace(spent, kFileTimeUnitsPerMillisecond);
    return spent > MAXDWORD ? MAXDWORD : static_cast<DWORD>(spent);
}

std::uint32_t Win32ConsoleHost::Ticks() const { return GetTickCount(); }

std::uint32_t Win32ConsoleHost::WriteOutputFile(const std::u16string& path, std::u16string_view text,
                                                std::uint32_t millisecondsLeft) {
    // The helper works in another folder: a relative name is made full here.
    std::u16string full(kLongestFullPath, u'\0');
    const DWORD length = GetFullPathNameW(reinterpret_cast<const wchar_t*>(path.c_str()), kLongestFullPath,
                                          reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0) return LastError();
    if (length >= kLongestFullPath) return ERROR_FILENAME_EXCED_RANGE;
    full.resize(length);
    // The helper's time ends a little before this process's wait, so that
    // an answer sent in time arrives in time.
    const std::uint32_t helperTime = millisecondsLeft > kAnswerTravelMs ? millisecondsLeft - kAnswerTravelMs : 0;
    const HelperReply reply = AskHelper(
        EncodeOutputFileRequest({GetTickCount(), helperTime, std::move(full), std::u16string(text)}),
        kOutputFileAnswerBytes, millisecondsLeft);
    if (reply.notStarted != 0) return reply.notStarted;
    return DecodeOutputFileAnswer(reply.answer).value_or(kErrorNotWithinDeadline);
}
