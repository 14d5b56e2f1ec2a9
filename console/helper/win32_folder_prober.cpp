#include "helper/win32_folder_prober.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "helper/win32_folder_helper.h"
#include "helper/folder_query_protocol.h"
#include "host/win32_handles.h"

namespace {

constexpr SIZE_T kConversationStackBytes = 64 * 1024;
constexpr ULONGLONG kFileTimeUnitsPerMillisecond = 10000;  // of 100 ns
// A program's full name, with its terminating zero.
constexpr DWORD kLongestProgramPath = 32768;
// Room on the helper's command line beside the quoted program name.
constexpr std::size_t kCommandLineRoom = 32;
static_assert(kFolderHelperSwitch.size() + 4 <= kCommandLineRoom, "quotes, a space, the switch and a zero");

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

// The conversation with one helper, held by the thread that carries it and
// by the caller, who stops waiting for it at the deadline; whichever lets
// go last frees it. Everything is made before the thread starts.
struct Conversation {
    Conversation(std::string requestBytes, std::size_t count) : request(std::move(requestBytes)), answers(count) {}

    wchar_t program[kLongestProgramPath] = {};
    wchar_t commandLine[kLongestProgramPath + kCommandLineRoom] = {};  // CreateProcessW may write into it
    wchar_t folder[MAX_PATH + 1] = {};  // the helper's current folder; empty: this one
    const std::string request;
    CriticalSection answering;
    std::vector<std::optional<AttributeQuery>> answers;  // only while answering is held
    volatile LONG holders = 1;
};

// The helper is this very program, started with its switch, in the system
// folder; false when the system would not tell this program's name.
bool NameTheHelper(Conversation& conversation) {
    const DWORD length = GetModuleFileNameW(nullptr, conversation.program, kLongestProgramPath);
    // A name that fills the buffer may have been cut short.
    if (length == 0 || length >= kLongestProgramPath) return false;
    wchar_t* end = conversation.commandLine;
    *end++ = L'"';
    end = std::copy(conversation.program, conversation.program + length, end);
    *end++ = L'"';
    *end++ = L' ';
    end = std::copy(kFolderHelperSwitch.begin(), kFolderHelperSwitch.end(), end);
    *end = L'\0';
    const UINT folderLength = GetSystemDirectoryW(conversation.folder, MAX_PATH + 1);
    if (folderLength == 0 || folderLength > MAX_PATH) conversation.folder[0] = L'\0';
    return true;
}

struct LetGo {
    void operator()(Conversation* conversation) const {
        if (InterlockedDecrement(&conversation->holders) == 0) std::default_delete<Conversation>()(conversation);
    }
};
// One holder's hold on a conversation.
using Hold = std::unique_ptr<Conversation, LetGo>;

// A second hold on what hold holds.
Conversation* AnotherHold(const Hold& hold) {
    InterlockedIncrement(&hold->holders);
    return hold.get();
}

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
    if (!CreateProcessW(conversation.program, conversation.commandLine, nullptr, nullptr, TRUE, DETACHED_PROCESS,
                        nullptr, conversation.folder[0] != L'\0' ? conversation.folder : nullptr, &startup,
                        &started)) {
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
    const Hold hold(static_cast<Conversation*>(parameter));
    Conversation& conversation = *hold;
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

    const Hold conversation(std::make_unique<Conversation>(EncodeFolderRequest(paths), paths.size()).release());
    if (!NameTheHelper(*conversation)) return unanswered;

    const DWORD wait = MillisecondsLeft(deadlineSeconds);
    if (wait == 0) return unanswered;
    Hold threadHold(AnotherHold(conversation));
    const UniqueHandle thread(CreateThread(nullptr, kConversationStackBytes, Converse, threadHold.get(),
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread) return unanswered;
    // The thread holds it now.
    static_cast<void>(threadHold.release());
    WaitForSingleObject(thread.get(), wait);

    const Held held(conversation->answering);
    return conversation->answers;
}
