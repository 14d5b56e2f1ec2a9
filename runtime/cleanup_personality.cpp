// The personality routine of frames that only clean up, for DWARF unwinding.
//
// With link-time optimisation GCC 12 gives some C++ functions whose only
// exception regions are cleanups (destructors run while an exception passes)
// the C language's personality routine, __gcc_personality_v0, instead of
// C++'s. Its tables are the same format, which the C++ routine reads as
// well, and it then also keeps C++'s rule that an exception leaving a call
// that must not throw ends the process. Forwarding to it keeps the C
// routine's object out of the link: 1,536 bytes of each 32-bit executable.
#if !defined(__SEH__) && !defined(__USING_SJLJ_EXCEPTIONS__)
#include <unwind.h>

extern "C" {

_Unwind_Reason_Code __gxx_personality_v0(int version, _Unwind_Action actions, _Unwind_Exception_Class kind,
                                         _Unwind_Exception* exception, _Unwind_Context* context);

// Kept although nothing refers to it when the optimiser starts: it emits the
// references itself.
[[gnu::used]] _Unwind_Reason_Code __gcc_personality_v0(int version, _Unwind_Action actions,
                                                       _Unwind_Exception_Class kind,
                                                       _Unwind_Exception* exception, _Unwind_Context* context) {
    return __gxx_personality_v0(version, actions, kind, exception, context);
}

}  // extern "C"
#endif
