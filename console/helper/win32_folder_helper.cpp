#include "helper/win32_folder_helper.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "deadline/deadline.h"
#include "helper/folder_query_protocol.h"
#include "host/win32_file_access.h"
#include "host/win32_handles.h"
#include "host/win32_standard_stream.h"
#include "helper/win32_helper_places.h"
#include "win32_system_access.h"

namespace {

// Lookups at once: enough that the folders of a whole run on one slow
// server cost about one wait, few enough that a long list does not flood it.
constexpr std::size_t kMostLookupsAtOnce = 16;
// The lookups need little of their own stack.
constexpr SIZE_T kLookupStackBytes = 256 * 1024;
static_assert(kMostLookupsAtOnce <= MAXIMUM_WAIT_OBJECTS, "one wait covers every lookup thread");

// The whole request, read until the checker closes its end; none when the
// pipe fails otherwise.
std::optional<std::string> ReadRequest(HANDLE input) {
    std::string request;
    char piece[4096];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(input, piece, sizeof piece, &read, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) return request;
            return std::nullopt;
        }
        if (read == 0) return request;
        request.append(piece, read);
    }
}

// What the lookup threads share; it outlives them, since the helper's main
// thread waits for every one of them before it returns.
struct Lookups {
    Lookups(const SystemAccess& machine, const std::vector<std::u16string>& asked, HANDLE output)
        : system(machine), paths(asked), answers(output) {}

    const SystemAccess& system;
    const std::vector<std::u16string>& paths;
    HANDLE answers;
    CriticalSection writing;      // one whole answer at a time on the pipe
    volatile LONG next = -1;      // the last path taken up
    volatile LONG callerGone = 0;  // an answer could not be delivered
};

// Takes up the next path until none is left or nobody reads the answers.
DWORD WINAPI LookUp(void* parameter) {
    Lookups& lookups = *static_cast<Lookups*>(parameter);
    const auto count = static_cast<LONG>(lookups.paths.size());
    while (InterlockedCompareExchange(&lookups.callerGone, 0, 0) == 0) {
        const LONG index = InterlockedIncrement(&lookups.next);
        if (index >= count) break;
        const AttributeQuery query = lookups.system.FileAttributes(lookups.paths[static_cast<std::size_t>(index)]);
        const FolderAnswerBytes bytes = EncodeFolderAnswer({static_cast<std::uint32_t>(index), query});
        bool delivered = false;
        {
            const Held held(lookups.writing);
            delivered = WriteBytes(lookups.answers, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) == 0;
        }
        if (!delivered) InterlockedExchange(&lookups.callerGone, 1);
    }
    return 0;
}

// The files of this machine, telling the caller as the first rename begins:
// a file server may finish it after the caller has stopped waiting, and the
// caller then says that the file may have been replaced.
class AnnouncedRenames final : public FileAccess {
public:
    Written WriteNew(const std::u16string& path, std::u16string_view text) override {
        return files_.WriteNew(path, text);
    }
    std::uint32_t MoveReplacing(const std::u16string& from, const std::u16string& to) override {
        if (!announced_) announced_ = WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), kRenameBegunNotice) == 0;
        return files_.MoveReplacing(from, to);
    }
    std::uint32_t Delete(const std::u16string& path) override { return files_.Delete(path); }
    bool IsFolder(const std::u16string& path) override { return files_.IsFolder(path); }
    std::uint32_t WriteDevice(const std::u16string& path, std::u16string_view text) override {
        return files_.WriteDevice(path, text);
    }
    void Pause(std::uint32_t milliseconds) override { files_.Pause(milliseconds); }

private:
    Win32FileAccess files_;
    bool announced_ = false;
};

// Replaces the report file, unless the caller's time is up first.
int ReplaceOutputFile(const OutputFileRequest& request) {
    AnnouncedRenames files;
    const SystemClock clock;
    const Deadline deadline = Deadline::AtTick(clock, request.endTick);
    const std::string answer = EncodeOutputFileAnswer(TakeHelperPlace(HelperWork::ReportFile)
                                                          ? ReplaceWhole(files, request.path, request.report, deadline)
                                                          : kErrorNoHelperPlace);
    return WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), answer) == 0 ? 0 : 1;
}

}  // namespace

int RunFolderHelper() {
    const std::optional<std::string> request = ReadRequest(GetStdHandle(STD_INPUT_HANDLE));
    if (!request) return 2;
    if (const std::optional<OutputFileRequest> write = DecodeOutputFileRequest(*request)) return ReplaceOutputFile(*write);
    const std::optional<std::vector<std::u16string>> paths = DecodeFolderRequest(*request);
    if (!paths) return 2;
    if (!TakeHelperPlace(HelperWork::Folders)) {
        const FolderAnswerBytes none = EncodeFolderAnswer({kNoHelperPlaceIndex, {}});
        return WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), {reinterpret_cast<const char*>(none.data()), none.size()}) == 0 ? 0 : 1;
    }

    Lookups lookups(ThisMachine(), *paths, GetStdHandle(STD_OUTPUT_HANDLE));
    std::vector<UniqueHandle> threads;
    std::vector<HANDLE> waitable;
    const std::size_t wanted = std::min(paths->size(), kMostLookupsAtOnce);
    threads.reserve(wanted);
    waitable.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) {
        UniqueHandle thread(
            CreateThread(nullptr, kLookupStackBytes, LookUp, &lookups, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
        if (!thread) break;
        waitable.push_back(thread.get());
        threads.push_back(std::move(thread));
    }
    // Without a thread of its own, every lookup runs here, one after another.
    if (threads.empty()) LookUp(&lookups);
    if (!waitable.empty()) {
        WaitForMultipleObjects(static_cast<DWORD>(waitable.size()), waitable.data(), TRUE, INFINITE);
    }
    return lookups.callerGone ? 1 : 0;
}
