// UTF-8, as tallisk-check writes text to a file or pipe. Registry text may
// hold lone surrogates, which UTF-8 cannot carry; each becomes U+FFFD, as
// the system's own conversion does.
#pragma once

#include <cstddef>
#include <string_view>

// Encodes from the front of text as many whole characters as fit in
// capacity bytes (at least 4), allocating nothing; removes them from text
// and returns the number of bytes written.
std::size_t EncodeUtf8Part(std::u16string_view& text, char* out, std::size_t capacity);

// How many bytes that encoding of text takes.
std::size_t Utf8Size(std::u16string_view text);

// The longest front of text, in whole characters, whose UTF-8 takes at most
// maxBytes.
std::u16string_view Utf8Front(std::u16string_view text, std::size_t maxBytes);

// Appends text whole when its UTF-8 takes at most maxBytes (at least 3);
// otherwise its longest front that fits with "..." after it.
void AppendUtf8Within(std::u16string& out, std::u16string_view text, std::size_t maxBytes);
