// How a program built without C++ exceptions learns that memory ran out or
// that the C++ library met an error: library_failure_calls.cpp, linked in
// place of the library's throwing operator new and error functions, calls
// LibraryFailed, which the program defines and which never returns.
#pragma once

enum class LibraryFailure {
    OutOfMemory,
    // A logic error of the library (a string grown past its largest size,
    // say), which the program never expects.
    Error,
};

[[noreturn]] void LibraryFailed(LibraryFailure failure) noexcept;
