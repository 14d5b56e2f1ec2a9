#include "process_figures.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <vector>

namespace {

// The extended handle table of NtQuerySystemInformation, as both Windows
// and Wine lay it out.
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handleValue;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG handleAttributes;
    ULONG reserved;
};

struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);

// Our entries in the handle table; 0 when the table cannot be read.
std::uint32_t HandlesInTable() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll != nullptr ? reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
                                              GetProcAddress(ntdll, "NtQuerySystemInformation")))
                                        : nullptr;
    if (query == nullptr) return 0;
    std::vector<ULONG_PTR> buffer(4096);  // ULONG_PTR keeps the table aligned
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        ULONG needed = 0;
        const LONG status = query(kSystemExtendedHandleInformation, buffer.data(), bytes, &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed / sizeof(ULONG_PTR) + 1024));
            continue;
        }
        if (status < 0) return 0;
        const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
        const ULONG_PTR self = GetCurrentProcessId();
        std::uint32_t mine = 0;
        for (ULONG_PTR i = 0; i < table->count; ++i) {
            if (table->entries[i].processId == self) ++mine;
        }
        return mine;
    }
    return 0;
}

std::uint64_t CommittedPrivateBytes() {
    std::uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return total;
}

// Locks the heap for the walk; unlocked however the walk ends.
class HeapLockGuard {
public:
    explicit HeapLockGuard(HANDLE heap) : heap_(heap), locked_(HeapLock(heap) != FALSE) {}
    ~HeapLockGuard() {
        if (locked_) HeapUnlock(heap_);
    }
    HeapLockGuard(const HeapLockGuard&) = delete;
    HeapLockGuard& operator=(const HeapLockGuard&) = delete;

private:
    HANDLE heap_;
    bool locked_;
};

void AddHeapBlocks(ProcessFigures& figures) {
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    heaps.resize(count < heaps.size() ? count : heaps.size());
    for (const HANDLE heap : heaps) {
        const HeapLockGuard lock(heap);
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                figures.heapBusyBytes += entry.cbData;
                ++figures.heapBusyBlocks;
            }
        }
    }
}

}  // namespace

ProcessFigures MeasureProcess() {
    ProcessFigures figures;
    figures.handles = HandlesInTable();
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) figures.handleCountApi = handles;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
        figures.privateBytes = counters.PrivateUsage;
    }
    figures.committedPrivate = CommittedPrivateBytes();
    AddHeapBlocks(figures);
    return figures;
}
