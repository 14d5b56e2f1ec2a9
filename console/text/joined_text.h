// Texts joined into one.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// The parts joined in order: one call, in place of a chain of string
// concatenations that builds and frees a temporary at every step.
std::u16string Joined(std::initializer_list<std::u16string_view> parts);

// What stands between the items of a list in every message and line.
inline constexpr std::u16string_view kListSeparator = u", ";

// Appends item to a list, after the separator unless the list is empty.
void AppendListed(std::u16string& list, std::u16string_view item);

// "1 problem", "3 problems": the count, a space, and the word for it.
std::u16string CountedText(std::size_t count, std::u16string_view singular, std::u16string_view plural);

// Appends ASCII text, unit for unit. Long fixed texts that are plain ASCII
// (the help, the JSON document's fixed parts, the metrics' names and help)
// are kept as 8-bit literals and widened as they are written: in
// tallisk-check.exe they take about 3,400 bytes less than UTF-16 literals
// would (the help 1,849, the JSON's 501, the metrics' about 1,000).
void AppendAscii(std::u16string& out, std::string_view ascii);
