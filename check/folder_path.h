// How the text of a setup value is judged as a folder path.
#pragma once

#include <string>
#include <string_view>

// Whether text names a folder by a full path: a drive letter, a colon and a
// separator ("C:\..."), or two leading separators (UNC "\\server\share\...",
// and the "\\?\" and "\\.\" forms). A relative text ("Aspen\GUI"), a
// drive-relative one ("C:GUI") or one rooted on the current drive ("\GUI")
// depends on where the process happens to run, so it names no installation
// folder. Windows accepts "/" wherever it accepts "\".
bool IsFullPath(std::u16string_view text);
