// The UTF-16 string type of the user interface.
#pragma once

#include <string>
#include <string_view>

namespace fw {

// std::wstring's members come compiled in the C++ library, in one object
// that the linker takes whole (35 KiB in the 32-bit build) as soon as any of
// them is used. With traits of our own the members are compiled here
// instead, and only those in use reach the executable. In every other
// respect this is std::wstring.
struct WideTraits : std::char_traits<wchar_t> {};
using WideString = std::basic_string<wchar_t, WideTraits>;
using WideStringView = std::basic_string_view<wchar_t, WideTraits>;

}  // namespace fw
