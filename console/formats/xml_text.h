// Text as XML 1.0 carries it. Registry text may hold anything UTF-16 can:
// control characters, lone surrogates, U+FFFE, "]]>". Whatever it holds,
// the result is well-formed and reads back as the text itself, except that
// each character XML cannot carry at all becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

// Appends text as character data of an element. CR is written as a
// character reference, so that a CR LF line end survives the parser's
// line-end normalisation.
void AppendXmlContent(std::u16string& out, std::u16string_view text);

// Appends text as the value of an attribute in double quotes, without the
// quotes. Tab and the line ends are references too: a parser would
// otherwise turn them into spaces.
void AppendXmlAttribute(std::u16string& out, std::u16string_view text);
