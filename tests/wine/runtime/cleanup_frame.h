/* A frame in C that counts its cleanup while an exception passes through. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Calls thrower; on the way out, normally or unwinding, adds 1 to *cleanups. */
void CallWithCleanup(void (*thrower)(void), int* cleanups);

#ifdef __cplusplus
}
#endif
