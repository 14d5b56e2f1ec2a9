// Writes to standard output or error the way the receiving end reads it:
// wide text through the console API on a console, UTF-8 bytes to a file or
// pipe. Nothing is translated: CR LF goes out as given.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/console_host.h"

// 0 when the text was written in full, or when the process was started
// without the stream (no handle at all: nobody to tell); otherwise the
// Windows error that stopped the write.
std::uint32_t WriteStandard(StandardStream stream, std::u16string_view text);

// Writes bytes to an open file or pipe in full; 0 or the Windows error that
// stopped it.
std::uint32_t WriteBytes(void* file, std::string_view bytes);

// Writes text to an open file as UTF-8, allocating nothing; 0 or the
// Windows error that stopped it.
std::uint32_t WriteUtf8(void* file, std::u16string_view text);
