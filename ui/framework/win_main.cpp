// The process entry point: hands over to the application object.
#include <cstdlib>

#include "app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    fw::App* app = fw::App::Current();
    return app != nullptr ? app->Run(instance) : -1;
}

// The library's default handler for an uncaught exception prints the
// exception's demangled type name to standard error before aborting. A GUI
// process has no standard error to show it on, and the handler links in the
// whole C++ demangler (about 75 KiB of the 32-bit executable with what it
// pulls in): abort straight away instead.
namespace __gnu_cxx {
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
