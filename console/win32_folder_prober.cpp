#include "win32_folder_prober.h"

#include <windows.h>

#include <memory>
#include <string>

#include "folder_helper.h"
#include "folder_query_protocol.h"
#include "win32_handles.h"

namespace {

constexpr SIZE_T kConversationStackBytes = 64 * 1024;
constexpr ULONGLONG kFileTimeUnitsPerMillisecond = 10000;  // of 100 ns
constexpr DWORD kLongestProgramPath = 32768;

ULONGLONG FileTimeUnits(const FILETIME& time) {
    return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// The milliseconds left until deadlineSeconds after this process started,
// 0 once that has passed.
DWORD MillisecondsLeft(std::uint32_t deadlineSeconds) {
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    GetSystemTimeAsFileTime(&now);
    ULONGLONG elapsed = 0;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user) &&
        FileTimeUnits(now) > FileTimeUnits(created)) {
        elapsed = (FileTimeUnits(now) - FileTimeUnits(created)) / kFileTimeUnitsPerMillisecond;
    }
    const ULONGLONG deadline = ULONGLONG{deadlineSeconds} * 1000;
    return elapsed >= deadline ? 0 : static_cast<DWORD>(deadline - elapsed);
}

// This program's full name; empty if the system would not tell it.
std::wstring ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A name that fills the buffer may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= kLongestProgramPath) return {};
        path.resize(path.size() * 2);
    }
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// The conversation with one helper, shared by the thread that holds it and
// the caller, who stops waiting for it at the deadline; whichever lets go
// last frees it. Everything is made before the thread starts.
struct Conversation {
    std::wstring program;
    std::wstring commandLine;  // CreateProcessW may write into it
    std::wstring folder;       // the helper's current folder; empty: this one
    std::string request;
    CriticalSection answering;
    std::vector<std::optional<AttributeQuery>> answers;  // only while answering is held
};

// A helper started with bInheritHandles inherits every inheritable handle of
// this process: the standard handles it was given must not be among them,
// or the helper would hold the caller's pipe open after this process ends.
void KeepStandardHandlesToThisProcess() {
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        // Older Windows refuse this for console handles, which a helper
        // without a console could not use anyway.
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    }
}

// Starts the helper with its ends of two new pipes and NUL as its standard
// handles; this process keeps the other ends.
bool StartHelper(Conversation& conversation, UniqueHandle& requestWrite, UniqueHandle& answerRead) {
    KeepStandardHandlesToThisProcess();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueHandle nul = OwnedFile(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                                   0, nullptr));
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!nul || !CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return false;
    const UniqueHandle requestRead(readEnd);
    requestWrite.reset(writeEnd);
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return false;
    answerRead.reset(readEnd);
    const UniqueHandle answerWrite(writeEnd);
    if (!SetHandleInformation(requestRead.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) ||
        !SetHandleInformation(answerWrite.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return false;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = requestRead.get();
    startup.hStdOutput = answerWrite.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(conversation.program.c_str(), conversation.commandLine.data(), nullptr, nullptr, TRUE,
                        DETACHED_PROCESS, nullptr,
                        conversation.folder.empty() ? nullptr : conversation.folder.c_str(), &startup, &started)) {
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // The helper's ends close here: it holds its own, and the answer pipe
    // must break when the helper ends.
    return true;
}

bool WriteAll(HANDLE pipe, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Takes the answers as they come until every path has one, or the helper
// has ended or said something that is no answer.
void ReadAnswers(Conversation& conversation, HANDLE pipe) {
    FolderAnswerBytes record{};
    std::size_t filled = 0;
    std::size_t answered = 0;
    while (answered < conversation.answers.size()) {
        DWORD read = 0;
        if (!ReadFile(pipe, record.data() + filled, static_cast<DWORD>(record.size() - filled), &read, nullptr) ||
            read == 0) {
            return;
        }
        filled += read;
        if (filled < record.size()) continue;
        filled = 0;
        const FolderAnswer answer = DecodeFolderAnswer(record);
        if (answer.index >= conversation.answers.size()) return;
        const Held held(conversation.answering);
        if (!conversation.answers[answer.index]) ++answered;
        conversation.answers[answer.index] = answer.query;
    }
}

DWORD WINAPI Converse(void* parameter) {
    const std::unique_ptr<std::shared_ptr<Conversation>> share(static_cast<std::shared_ptr<Conversation>*>(parameter));
    Conversation& conversation = **share;
    UniqueHandle requestWrite;
    UniqueHandle answerRead;
    if (!StartHelper(conversation, requestWrite, answerRead)) return 1;
    if (!WriteAll(requestWrite.get(), conversation.request)) return 1;
    // The helper reads its request to the end.
    requestWrite.reset();
    ReadAnswers(conversation, answerRead.get());
    return 0;
}

}  // namespace

std::vector<std::optional<AttributeQuery>> Win32FolderProber::Ask(const std::vector<std::u16string>& paths,
                                                                 std::uint32_t deadlineSeconds) {
    std::vector<std::optional<AttributeQuery>> unanswered(paths.size());
    if (paths.empty()) return unanswered;

    const auto conversation = std::make_shared<Conversation>();
    conversation->program = ThisProgram();
    if (conversation->program.empty()) return unanswered;
    conversation->commandLine = L"\"" + conversation->program + L"\" " + std::wstring(kFolderHelperSwitch);
    conversation->folder = SystemFolder();
    conversation->request = EncodeFolderRequest(paths);
    conversation->answers.resize(paths.size());

    const DWORD wait = MillisecondsLeft(deadlineSeconds);
    if (wait == 0) return unanswered;
    auto share = std::make_unique<std::shared_ptr<Conversation>>(conversation);
    const UniqueHandle thread(CreateThread(nullptr, kConversationStackBytes, Converse, share.get(),
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) return unanswered;
    // The thread owns its share now.
    static_cast<void>(share.release());
    WaitForSingleObject(thread.get(), wait);

    const Held held(conversation->answering);
    return conversation->answers;
}
