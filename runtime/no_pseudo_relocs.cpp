// The start-up code's pass over runtime pseudo-relocations, left empty.
//
// MinGW-w64's start-up code calls _pei386_runtime_relocator before main to
// patch references to data that the code takes from a DLL without declaring
// it imported ("auto-import"). Both programs link with --disable-auto-import
// (cmake/windows-flags.cmake), so the linker refuses any such reference and
// the list this pass would walk is always empty. The library's pass brings
// a section walker, VirtualQuery/VirtualProtect and an error printer: 3,584
// bytes of the 32-bit tallisk-check.exe, 4,096 of Tallisk.exe.
extern "C" void _pei386_runtime_relocator() {}
