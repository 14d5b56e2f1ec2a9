// Memory ran out, or the C++ library failed. tallisk-check is built without
// exceptions: the process ends here, with the status the run's innermost
// guard gives (run/failure_boundary.h); outside the run (the argument list,
// a helper), with the failure status and nothing written.
#include <windows.h>

#include "run/failure_boundary.h"
#include "library_failure.h"

void LibraryFailed(LibraryFailure failure) noexcept {
    ExitProcess(static_cast<UINT>(
        StatusAtFailure(failure == LibraryFailure::OutOfMemory ? Failure::OutOfMemory : Failure::Other)));
}
