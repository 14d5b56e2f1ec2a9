#include "helper/win32_helper_conversation.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "helper/helper_start.h"
#include "host/win32_handles.h"
#include "host/win32_standard_stream.h"
#include "host/windows_paths.h"

static_assert(kDetachedProcess == DETACHED_PROCESS, "the flag is Windows'");

// The conversation, held by the thread that carries it and by the caller,
// who stops waiting for it when its time is up; whichever lets go last
// frees it. Everything is made before the thread starts.
struct HelperConversation {
    HelperConversation(std::string requestBytes, std::size_t answerBytes, bool startedEarly)
        : request(std::move(requestBytes)), expected(answerBytes), early(startedEarly) {
        answer.reserve(answerBytes);
        if (early) requestReady.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    }

    wchar_t program[kLongestPathBufferUnits] = {};
    HelperStart start{};  // CreateProcessW may write into its command line
    wchar_t folder[MAX_PATH + 1] = {};  // the helper's current folder; empty: this one
    std::string request;  // for a helper started early, set before requestReady
    const std::size_t expected;
    const bool early;           // started before its request was known
    UniqueHandle requestReady;  // early: set once request is, or empty to let it go
    CriticalSection answering;
    std::string answer;      // only while answering is held
    DWORD notStarted = 0;    // likewise
    volatile LONG holders = 1;
};

void LetGoOfConversation::operator()(HelperConversation* conversation) const {
    if (InterlockedDecrement(&conversation->holders) == 0) std::default_delete<HelperConversation>()(conversation);
}

namespace {

constexpr SIZE_T kConversationStackBytes = 64 * 1024;

// The helper is this very program, started with its switch, in the system
// folder; 0, or the error when the system would not tell this program's
// name.
DWORD NameTheHelper(HelperConversation& conversation) {
    const DWORD length = GetModuleFileNameW(nullptr, conversation.program, kLongestPathBufferUnits);
    if (length == 0) return LastError();
    // A name that fills the buffer may have been cut short.
    if (length >= kLongestPathBufferUnits) return ERROR_INSUFFICIENT_BUFFER;
    conversation.start =
        HelperStartFor(std::u16string_view(reinterpret_cast<const char16_t*>(conversation.program), length));
    const UINT folderLength = GetSystemDirectoryW(conversation.folder, MAX_PATH + 1);
    if (folderLength == 0 || folderLength > MAX_PATH) conversation.folder[0] = L'\0';
    return 0;
}

// One holder's hold on a conversation.
using Hold = std::unique_ptr<HelperConversation, LetGoOfConversation>;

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
// handles; this process keeps the other ends. 0, or the error that stopped
// it.
DWORD StartHelper(HelperConversation& conversation, UniqueHandle& requestWrite, UniqueHandle& answerRead) {
    KeepStandardHandlesToThisProcess();
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueHandle nul = OwnedFile(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                                   0, nullptr));
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!nul || !CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return LastError();
    const UniqueHandle requestRead(readEnd);
    requestWrite.reset(writeEnd);
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return LastError();
    answerRead.reset(readEnd);
    const UniqueHandle answerWrite(writeEnd);
    if (!SetHandleInformation(requestRead.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) ||
        !SetHandleInformation(answerWrite.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        return LastError();
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = requestRead.get();
    startup.hStdOutput = answerWrite.get();
    startup.hStdError = nul.get();
    PROCESS_INFORMATION started{};
    // The flags come from HelperStartFor alone, where they can be checked
    // without Windows.
    if (!CreateProcessW(conversation.program, reinterpret_cast<wchar_t*>(conversation.start.commandLine.data()),
                        nullptr, nullptr, TRUE, conversation.start.creationFlags, nullptr,
                        conversation.folder[0] != L'\0' ? conversation.folder : nullptr, &startup, &started)) {
        return LastError();
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // The helper's ends close here: it holds its own, and the answer pipe
    // must break when the helper ends.
    return 0;
}

// Takes the answer as it comes until it is whole or the helper has ended.
void ReadAnswer(HelperConversation& conversation, HANDLE pipe) {
    char piece[4096];
    std::size_t taken = 0;
    while (taken < conversation.expected) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof piece, conversation.expected - taken));
        if (!ReadFile(pipe, piece, wanted, &read, nullptr) || read == 0) return;
        taken += read;
        const Held held(conversation.answering);
        conversation.answer.append(piece, read);
    }
}

DWORD WINAPI Converse(void* parameter) {
    const Hold hold(static_cast<HelperConversation*>(parameter));
    HelperConversation& conversation = *hold;
    UniqueHandle requestWrite;
    UniqueHandle answerRead;
    if (const DWORD error = StartHelper(conversation, requestWrite, answerRead)) {
        const Held held(conversation.answering);
        conversation.notStarted = error;
        return 1;
    }
    if (conversation.early) {
        // Until the caller knows what to ask; asked nothing, the helper
        // reads an empty request and ends.
        if (conversation.requestReady) WaitForSingleObject(conversation.requestReady.get(), INFINITE);
        if (conversation.request.empty()) return 0;
    }
    if (WriteBytes(requestWrite.get(), conversation.request) != 0) return 1;
    // The helper reads its request to the end.
    requestWrite.reset();
    ReadAnswer(conversation, answerRead.get());
    return 0;
}

// Starts the thread that carries conversation; notStarted is set when it
// could not be.
HANDLE StartConversation(HelperConversation& conversation) {
    if (const DWORD error = NameTheHelper(conversation)) {
        conversation.notStarted = error;
        return nullptr;
    }
    InterlockedIncrement(&conversation.holders);
    Hold threadHold(&conversation);
    const HANDLE thread = CreateThread(nullptr, kConversationStackBytes, Converse, threadHold.get(),
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        conversation.notStarted = LastError();
        return nullptr;
    }
    // The thread holds it now.
    static_cast<void>(threadHold.release());
    return thread;
}

// What came of the conversation by the deadline, with allowance.
HelperReply Await(HelperConversation& conversation, HANDLE thread, const Deadline& deadline, Allowance allowance) {
    if (thread != nullptr) WaitForSingleObject(thread, deadline.MillisecondsLeft(allowance));
    const Held held(conversation.answering);
    return {conversation.answer, conversation.notStarted};
}

}  // namespace

HelperReply AskHelper(std::string request, std::size_t answerBytes, const Deadline& deadline, Allowance allowance) {
    if (deadline.MillisecondsLeft(allowance) == 0) return {};
    const Hold conversation(std::make_unique<HelperConversation>(std::move(request), answerBytes, false).release());
    const UniqueHandle thread(StartConversation(*conversation));
    return Await(*conversation, thread.get(), deadline, allowance);
}

EarlyHelper::EarlyHelper(std::size_t answerBytes)
    : conversation_(std::make_unique<HelperConversation>(std::string(), answerBytes, true).release()),
      thread_(StartConversation(*conversation_)) {}

EarlyHelper::~EarlyHelper() {
    // Not asked, the thread is told to let the helper go.
    if (!asked_ && conversation_->requestReady) SetEvent(conversation_->requestReady.get());
}

HelperReply EarlyHelper::Ask(std::string request, const Deadline& deadline, Allowance allowance) {
    if (asked_ || deadline.MillisecondsLeft(allowance) == 0) return {};
    asked_ = true;
    conversation_->request = std::move(request);
    if (!conversation_->requestReady) return {};  // the thread cannot be told
    SetEvent(conversation_->requestReady.get());
    return Await(*conversation_, thread_.get(), deadline, allowance);
}
