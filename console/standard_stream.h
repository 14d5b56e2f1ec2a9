// Writes to standard output or error the way the receiving end reads it:
// wide text through the console API on a console, UTF-8 bytes to a file or
// pipe. Nothing is translated: CR LF goes out as given.
#pragma once

#include <string_view>

enum class StandardStream { Output, Error };

// False when the text could not be written in full. A process started
// without the stream (no handle at all) has nobody to tell, which is not a
// failure.
bool WriteStandard(StandardStream stream, std::u16string_view text);
