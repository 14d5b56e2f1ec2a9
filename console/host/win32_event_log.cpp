#include "host/win32_event_log.h"

#include <windows.h>

#include "host/win32_handles.h"

namespace {

// What the thread reports, and how it went.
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
    // Owned here until the thread starts, then by whoever waits for it to
    // end: a thread not ended in time may still use it, and ends with the
    // process, which ends next.
    EventCall* const call = new EventCall{event};
    const UniqueHandle thread(CreateThread(nullptr, 0, ReportOnThread, call, 0, nullptr));
    DWORD error = kErrorNotWithinDeadline;
    if (!thread) {
        error = LastError();
    } else if (WaitForSingleObject(thread.get(), deadline.MillisecondsLeft(Allowance::Event)) != WAIT_OBJECT_0) {
        return error;
    } else {
        error = call->error;
    }
    delete call;
    return error;
}
