// The JSON document and its parts as 8-bit text, for the tests to compare
// and parse: the document is ASCII, so each UTF-16 unit is one byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/json_document.h"

// text as a quoted JSON string.
std::string JsonString(std::u16string_view text);

// The name of a registry value type ("REG_DWORD"), or its number in
// decimal for a type without one.
std::string RegistryTypeName(std::uint32_t type);

std::string ReleasesJson(const JsonHeader& header, const std::vector<ReleaseInspection>& inspections,
                         const std::vector<UnknownRecord>& unknownRecords, std::string_view verdict);
