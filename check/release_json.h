// The machine-readable form of a check: one JSON document built from the
// same inspections as the report text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release_check.h"

// "ok", "not found" or "not a directory".
const char* ValueStateName(ValueState state);

// text as a quoted JSON string. The result is plain ASCII: every unit
// outside printable ASCII is written as \uXXXX (surrogate pairs as two
// escapes, lone surrogates as one), so the document survives any code page
// a remote shell decodes it with.
std::string JsonString(std::u16string_view text);

// {"problems": bool, "releases": [{label, code, keyPath, keyOpened,
// problems, values: [{name, state, path}]}]}; path is null when nothing
// readable was stored. Indented, lines ending in CR LF.
std::string ReleasesJson(const std::vector<ReleaseInspection>& inspections);
