#include "run/failure_boundary.h"

#if !__cpp_exceptions

#include "model/exit_status.h"

namespace {

// Set by the main thread alone; a failure on another thread reads it too,
// and ends the process as the main thread's run would.
FailureGuard* g_innermost = nullptr;
bool g_failing = false;

}  // namespace

FailureGuard::FailureGuard(Call call, const void* failed) noexcept
    : call_(call), failed_(failed), outer_(g_innermost) {
    g_innermost = this;
}

FailureGuard::~FailureGuard() { g_innermost = outer_; }

int StatusAtFailure(Failure failure) noexcept {
    if (g_innermost == nullptr || g_failing) return kExitFailure;
    g_failing = true;
    return g_innermost->call_(g_innermost->failed_, failure);
}

#endif
