// Where a run meets a failure it cannot go on from: memory that runs out,
// or an error of the C++ library. Guarded(body, failed) runs body and
// returns its status; at such a failure inside it, failed(failure) does
// what is left to do and gives the status to end with instead.
//
// Built with exceptions (the unit tests' build), the failure unwinds to
// Guarded, which returns failed's status, and the caller goes on.
// tallisk-check.exe is built without them, to be small: the failure is met
// where it happens (the program's LibraryFailed asks StatusAtFailure), the
// innermost Guarded's failed is called there, and the process ends with
// its status, leaving undone whatever the caller would have done after
// Guarded. So a failed must end the run's output itself, and a Guarded
// that lets a failure go gives the status the run has already settled on.
#pragma once

#include <type_traits>

#if __cpp_exceptions
#include <new>
#endif

enum class Failure { OutOfMemory, Other };

#if __cpp_exceptions

template <typename Body, typename Failed>
int Guarded(Body&& body, Failed&& failed) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failed(Failure::OutOfMemory);
    } catch (...) {
        return failed(Failure::Other);
    }
}

#else

// One Guarded in progress, innermost first.
class FailureGuard {
public:
    using Call = int (*)(const void* failed, Failure failure);
    FailureGuard(Call call, const void* failed) noexcept;
    ~FailureGuard();
    FailureGuard(const FailureGuard&) = delete;
    FailureGuard& operator=(const FailureGuard&) = delete;

private:
    friend int StatusAtFailure(Failure failure) noexcept;
    const Call call_;
    const void* const failed_;
    FailureGuard* const outer_;
};

template <typename Body, typename Failed>
int Guarded(Body&& body, Failed&& failed) noexcept {
    using Handler = std::remove_reference_t<Failed>;
    const FailureGuard guard(
        [](const void* handler, Failure failure) { return (*static_cast<const Handler*>(handler))(failure); },
        &failed);
    return body();
}

// The status to end the process with at a failure met where it happened:
// the innermost Guarded's failed, once called; outside every Guarded, or
// at a failure met while a failed runs, the failure exit status at once.
int StatusAtFailure(Failure failure) noexcept;

#endif
