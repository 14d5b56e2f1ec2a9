/* A C frame whose only exception region is a cleanup: GCC gives it the C
   language's personality routine, __gcc_personality_v0, which is also what
   link-time optimisation gives some C++ functions of the release exes. */
#include "cleanup_frame.h"

static void CountCleanup(int** cleanups) { ++**cleanups; }

void CallWithCleanup(void (*thrower)(void), int* cleanups) {
    int* counted __attribute__((cleanup(CountCleanup))) = cleanups;
    thrower();
}
