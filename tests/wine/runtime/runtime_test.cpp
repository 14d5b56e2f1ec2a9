// runtime_test.exe: the library errors and allocation failures as the
// release exes raise them through runtime/, in the build's own unwinding.
//   runtime_test             every case: a PASS or FAIL line each and
//                            "N passed, N failed" as the very last line;
//                            exits 0 only if all passed
//   runtime_test uncaught    lets an exception escape wmain, to show that
//                            the process ends quietly (abort, no message)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cleanup_frame.h"

namespace {

// Set while a case must see every allocation fail.
bool g_outOfMemory = false;

}  // namespace

// This program's allocations can be made to fail on demand.
void* operator new(std::size_t size) {
    void* const block = g_outOfMemory ? nullptr : std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

enum class Caught { Nothing, BadAlloc, OtherException, Unknown };

const char* Name(Caught caught) {
    switch (caught) {
    case Caught::Nothing:
        return "nothing";
    case Caught::BadAlloc:
        return "std::bad_alloc";
    case Caught::OtherException:
        return "another std::exception";
    case Caught::Unknown:
        return "something else";
    }
    return "?";
}

// How the boundaries of the release exes would see what action throws:
// std::bad_alloc is reported as out of memory, anything else as a failure.
// (Only the std::string members the release exes use are compiled in
// runtime/, so this program uses no others: the message is kept in a plain
// buffer.)
template <typename Action>
Caught Classify(Action action, char (&what)[160]) {
    what[0] = '\0';
    try {
        action();
    } catch (const std::bad_alloc&) {
        return Caught::BadAlloc;
    } catch (const std::exception& error) {
        std::snprintf(what, sizeof what, "%s", error.what());
        return Caught::OtherException;
    } catch (...) {
        return Caught::Unknown;
    }
    return Caught::Nothing;
}

constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max() / 2;

void ThrowBadAlloc() { throw std::bad_alloc(); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && std::wcscmp(argv[1], L"uncaught") == 0) {
        throw std::bad_alloc();
    }

    struct Case {
        const char* name;
        void (*action)();
        Caught expected;
        const char* what;  // for another std::exception: its message
    };
    const Case cases[] = {
        {"a string reserved past max_size() is a length error",
         [] { std::u16string text; text.reserve(text.max_size() + 1); }, Caught::OtherException,
         "basic_string::_M_create"},
        {"a position past the end of a string is a range error",
         [] { std::u16string().substr(1); }, Caught::OtherException,
         "%s: __pos (which is %zu) > this->size() (which is %zu)"},
        {"a vector reserved past max_size() is a length error",
         [] { std::vector<int> numbers; numbers.reserve(numbers.max_size() + 1); }, Caught::OtherException,
         "vector::reserve"},
        {"an allocator asked for too many elements is std::bad_alloc",
         [] { std::allocator<int>().deallocate(std::allocator<int>().allocate(kHuge), kHuge); },
         Caught::BadAlloc, nullptr},
        // Unwinds through the std::string members that runtime/ compiles.
        {"a std::string that cannot grow is std::bad_alloc",
         [] {
             std::string text("x");
             g_outOfMemory = true;
             try {
                 text.append(40, 'y');
             } catch (...) {
                 g_outOfMemory = false;
                 throw;
             }
             g_outOfMemory = false;
         },
         Caught::BadAlloc, nullptr},
        // The C frame's cleanup must run and the exception go on to the catch.
        {"an exception unwinds through a frame that only cleans up, running its cleanup",
         [] {
             int cleanups = 0;
             try {
                 CallWithCleanup(&ThrowBadAlloc, &cleanups);
             } catch (const std::bad_alloc&) {
                 if (cleanups == 1) throw;
             }
         },
         Caught::BadAlloc, nullptr},
    };

    int passed = 0;
    int failed = 0;
    for (const Case& c : cases) {
        char what[160];
        const Caught caught = Classify(c.action, what);
        const bool ok = caught == c.expected && (c.what == nullptr || std::strcmp(what, c.what) == 0);
        if (ok) {
            ++passed;
            std::printf("PASS  %s\n", c.name);
        } else {
            ++failed;
            std::printf("FAIL  %s: caught %s \"%s\"\n", c.name, Name(caught), what);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
