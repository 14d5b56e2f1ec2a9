#include "host/win32_event_log.h"

#include <windows.h>

#include <memory>

#include "host/win32_handles.h"

namespace {

// What the thread reports, and how it went; owned by whoever is last to
// need it (below).
struct EventCall {
    LoggedEvent event;
    DWORD error = ERROR_SUCCESS;
};

DWORD WINAPI ReportOnThread(void* parameter) {
    EventCall& call = *static_cast<EventCall*>(parameter);
    const HANDLE source = RegisterEventSourceW(nullptr, kEventSource);
    if (source == nullptr) {
        call.error = LastError();
        return 0;
    }
    const wchar_t* strings[] = {reinterpret_cast<const wchar_t*>(call.event.summary.c_str()),
                                reinterpret_cast<const wchar_t*>(call.event.report.c_str())};
    if (!ReportEventW(source, static_cast<WORD>(call.event.type), 0, call.event.id, nullptr, 2, 0, strings,
                      nullptr)) {
        call.error = LastError();
    }
    DeregisterEventSource(source);
    return 0;
}

}  // namespace

std::uint32_t Win32EventLog::Report(const LoggedEvent& event, const Deadline& deadline) {
    if (deadline.MillisecondsLeft(Allowance::Event) == 0) return kErrorNotWithinDeadline;
    auto call = std::make_unique<EventCall>(EventCall{event});
    const UniqueHandle thread(CreateThread(nullptr, 0, ReportOnThread, call.get(), 0, nullptr));
    if (!thread) return LastError();
    if (WaitForSingleObject(thread.get(), deadline.MillisecondsLeft(Allowance::Event)) != WAIT_OBJECT_0) {
        // The thread may still use the call: it is left to it, and ends
        // with the process, which ends next.
        call.release();
        return kErrorNotWithinDeadline;
    }
    return call->error;
}
