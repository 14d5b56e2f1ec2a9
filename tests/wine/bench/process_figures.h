// What this process holds, for telling a leak from a steady state.
#pragma once

#include <cstdint>

struct ProcessFigures {
    // This process's entries in the system's handle table. GetProcessHandleCount
    // gives the same on Windows, but Wine answers it with 0.
    std::uint32_t handles = 0;
    std::uint32_t handleCountApi = 0;    // GetProcessHandleCount
    // Wine reports the swap in use here, so 0 there; committedPrivate and
    // heapBusyBytes stand in for it.
    std::uint64_t privateBytes = 0;      // PROCESS_MEMORY_COUNTERS_EX.PrivateUsage
    std::uint64_t committedPrivate = 0;  // committed private pages, from VirtualQuery
    std::uint64_t heapBusyBytes = 0;     // live blocks in all of the process's heaps
    std::uint32_t heapBusyBlocks = 0;
};

ProcessFigures MeasureProcess();
