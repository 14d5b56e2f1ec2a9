// The hook for errors of math functions, left doing nothing.
//
// MinGW-w64's start-up code names _matherr, the function msvcrt.dll calls
// when a math function fails, but installs it only under a debugging switch
// (_MINGW_INSTALL_DEBUG_MATHERR) that these programs leave off, so msvcrt's
// own handling stays in force and the hook is never called. The library's
// version prints the error on standard error; this one answers "not
// handled", as msvcrt assumes without a hook, and keeps that printer and its
// texts out: 512 bytes of each 32-bit executable.
extern "C" int _matherr(struct _exception*) { return 0; }
