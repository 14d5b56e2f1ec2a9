# Unicode, small, and needing nothing beyond the system's DLLs.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
add_compile_options(-Oz -ffunction-sections -fdata-sections $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
add_link_options(-static -municode -Wl,--gc-sections -s)
# Link-time optimisation: the compiler sees the whole program at once, so the
# string and vector code every object instantiates is kept once, helpers are
# inlined across files and what no caller reaches is dropped.
# The objects keep their ordinary code as well (fat), so that the test
# programs, linked without it, can use the same libraries.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
# One partition: GCC 12 stops with an internal error (binds_to_current_def_p,
# in dead store elimination) on some splits of tallisk-check into several,
# and the whole program in one gives code no larger.
set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto=auto -flto-partition=one -ffat-lto-objects)
# A tree that builds only the two release exes (scripts/build.sh release)
# links nothing without link-time optimisation: its objects skip the
# ordinary code, which halves their compiling and leaves the exes' bytes
# as they are.
option(TALLISK_RELEASE_EXES_ONLY "Build objects for the release exes alone" OFF)
if(TALLISK_RELEASE_EXES_ONLY)
    set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto=auto -flto-partition=one -fno-fat-lto-objects)
endif()

# Reproducible: no link time stamp in the headers, so the same sources give
# the same bytes wherever and whenever they are built.
add_link_options(-Wl,--no-insert-timestamp)

# A link map beside the executable (NAME.exe.map): it records every object
# the link took from outside our tree, which the release's third-party
# notices must cover.
function(tallisk_link_map target)
    target_link_options(${target} PRIVATE "-Wl,-Map=$<TARGET_FILE:${target}>.map")
endfunction()

# No data is taken from a DLL without being declared imported: the linker
# refuses it instead of leaving a pseudo-relocation for the start-up code to
# patch (runtime/no_pseudo_relocs.cpp relies on that).
add_link_options(-Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc)

# tallisk-check.exe is built without C++ exceptions: allocation failures and
# the library's errors reach runtime/library_failure.h instead, and neither
# the library's exception machinery nor the unwinder is linked. So are the
# libraries it links (check/'s second copy, the console's core), which the
# Windows test programs link as well. The 32-bit build of these also leaves
# out the unwind tables, which only exceptions read (a test program's
# exception cannot pass through their code); the 64-bit ABI keeps them for
# every function.
set(TALLISK_WITHOUT_EXCEPTIONS -fno-exceptions)
set(TALLISK_WITHOUT_UNWIND_TABLES $<$<EQUAL:${CMAKE_SIZEOF_VOID_P},4>:-fno-asynchronous-unwind-tables>)
