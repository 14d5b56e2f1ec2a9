// The C++ library's allocation and error functions for a program built
// without exceptions: each failure calls LibraryFailed (library_failure.h)
// where the library would throw. Linked in place of the library's own,
// whose throws bring its whole exception machinery, the unwinder and the
// error classes into the executable (about 50 KiB of the 32-bit
// tallisk-check.exe with the unwind tables of its code).
#include <cstdlib>
#include <new>

#include "library_failure.h"

namespace {

void* Allocated(std::size_t size) {
    // As malloc(0) may give null, a request for nothing asks for one byte.
    void* const block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) LibraryFailed(LibraryFailure::OutOfMemory);
    return block;
}

[[noreturn]] void Failed() { LibraryFailed(LibraryFailure::Error); }

}  // namespace

void* operator new(std::size_t size) { return Allocated(size); }
void* operator new[](std::size_t size) { return Allocated(size); }
// A caller that asks not to be thrown at checks for null itself.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace std {

void __throw_bad_exception() { Failed(); }
void __throw_bad_alloc() { LibraryFailed(LibraryFailure::OutOfMemory); }
void __throw_bad_array_new_length() { LibraryFailed(LibraryFailure::OutOfMemory); }
void __throw_bad_cast() { Failed(); }
void __throw_bad_typeid() { Failed(); }
void __throw_logic_error(const char*) { Failed(); }
void __throw_domain_error(const char*) { Failed(); }
void __throw_invalid_argument(const char*) { Failed(); }
void __throw_length_error(const char*) { Failed(); }
void __throw_out_of_range(const char*) { Failed(); }
void __throw_out_of_range_fmt(const char*, ...) { Failed(); }
void __throw_runtime_error(const char*) { Failed(); }
void __throw_range_error(const char*) { Failed(); }
void __throw_overflow_error(const char*) { Failed(); }
void __throw_underflow_error(const char*) { Failed(); }

}  // namespace std
