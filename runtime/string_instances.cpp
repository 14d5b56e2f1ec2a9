// The members of std::string that these executables use, compiled here.
//
// The library declares std::string explicitly instantiated in itself, so
// code that uses it calls members compiled in the library, which sit in one
// object the linker takes whole (about 33 KiB of the 32-bit build) as soon as
// any one is used. Instantiating the class here would not help: the 32-bit
// linker keeps every function that has unwind information, used or not. So
// only the members in use are instantiated, each with what it calls in turn.
//
// A member missing from this list brings the library's object back, and with
// it a second _S_copy_chars (see the end of this file): the link fails with a
// "multiple definition" of that member. Add the missing member here (nm -u on
// the objects, or the map of bench.sh --size-map, names it).
#include <string>

using String = std::string;
using Size = String::size_type;

template String::basic_string(String&&) noexcept;
template void String::_M_dispose();
template void String::_M_construct(Size, char);
template String& String::append(const char*);
template String& String::append(Size, char);
template String& String::insert(Size, const char*);
template void String::reserve(Size);
template String& String::_M_append(const char*, Size);
template char* String::_M_create(Size&, Size);
template void String::push_back(char);
template String& String::replace(Size, Size, const char*, Size);
template String& String::_M_replace_aux(Size, Size, Size, char);
template void String::_M_mutate(Size, Size, const char*, Size);
template void String::_S_copy(char*, const char*, Size);
template void String::_S_assign(char*, Size, char);
template String& String::_M_replace(Size, Size, const char*, Size);
template void String::_S_move(char*, const char*, Size);
template bool String::_M_disjunct(const char*) const noexcept;

// One member cannot be named in an explicit instantiation: GCC takes
// _S_copy_chars(char*, const char*, const char*) for an ambiguous
// specialisation of its member template overload. It is defined here under
// its linker name instead, with the body the library gives it.
#define TALLISK_STRINGIFY(text) #text
#define TALLISK_ASM_NAME(prefix, name) TALLISK_STRINGIFY(prefix) name
void CopyCharRange(char* to, const char* first, const char* last) noexcept
    __asm__(TALLISK_ASM_NAME(__USER_LABEL_PREFIX__, "_ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE13_S_copy_charsEPcPKcS7_"));
void CopyCharRange(char* to, const char* first, const char* last) noexcept {
    const Size count = static_cast<Size>(last - first);
    if (count == 1) {
        std::char_traits<char>::assign(*to, *first);
    } else {
        std::char_traits<char>::copy(to, first, count);
    }
}
