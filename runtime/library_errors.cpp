// How the C++ library's own errors are raised in these executables.
//
// The library raises its logic errors (a string grown past max_size(), a
// position past the end) through the std::__throw_* functions below. Its
// versions build std::length_error and its relatives, whose message strings
// are copy-on-write strings: they bring that whole string class, the error
// classes and their helpers into the executable (over 40 KiB of the 32-bit
// build) for errors these programs never expect. These throw one small type
// instead. Nothing in these programs catches the library's error types by
// name: the catch-all boundaries (the dialog's "An unexpected error
// occurred.", the console's failure exit) see them exactly as before, and
// allocation failures are still std::bad_alloc, which the boundaries report
// as out of memory.
//
// The same holds for the three errors with classes of their own: a bad cast
// or type id (which these programs, built without run-time type
// information, cannot meet) is the small type too, and an array length past
// what can be allocated a plain std::bad_alloc, as which the boundaries
// catch it anyway. Their classes stay out: 1,024 bytes of each 32-bit
// executable.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryError final : public std::exception {
public:
    explicit LibraryError(const char* message) noexcept : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;  // the library passes string literals
};

[[noreturn]] void Raise(const char* message) { throw LibraryError(message); }

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_alloc(); }
void __throw_bad_cast() { Raise("std::bad_cast"); }
void __throw_bad_typeid() { Raise("std::bad_typeid"); }
void __throw_logic_error(const char* message) { Raise(message); }
void __throw_domain_error(const char* message) { Raise(message); }
void __throw_invalid_argument(const char* message) { Raise(message); }
void __throw_length_error(const char* message) { Raise(message); }
void __throw_out_of_range(const char* message) { Raise(message); }
// The arguments would only fill in the message: the format is message enough.
void __throw_out_of_range_fmt(const char* format, ...) { Raise(format); }
void __throw_runtime_error(const char* message) { Raise(message); }
void __throw_range_error(const char* message) { Raise(message); }
void __throw_overflow_error(const char* message) { Raise(message); }
void __throw_underflow_error(const char* message) { Raise(message); }

}  // namespace std

// The library's default handler for an uncaught exception prints the
// exception's demangled type name to standard error before aborting. A GUI
// process has no standard error to show it on, a console one prints only
// what it means to, and the handler links in the whole C++ demangler (about
// 75 KiB of the 32-bit executable with what it pulls in): abort straight
// away instead.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
