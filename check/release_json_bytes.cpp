// The JSON document and its strings as 8-bit text. The document is ASCII, so
// each UTF-16 unit is one byte. Kept apart from the writer, so that a
// program writing only UTF-16 links no 8-bit string code.
#include "release_json.h"

#include "release_catalogue.h"

namespace {

std::string Bytes(std::u16string_view ascii) { return std::string(ascii.begin(), ascii.end()); }

}  // namespace

std::string JsonString(std::u16string_view text) {
    std::u16string out;
    AppendJsonString(out, text);
    return Bytes(out);
}

std::string RegistryTypeName(std::uint32_t type) {
    if (const char* name = KnownRegistryTypeName(type)) return name;
    return Bytes(DecimalText(type));
}

std::string ReleasesJson(const JsonHeader& header, const std::vector<ReleaseInspection>& inspections,
                         const std::vector<UnknownRecord>& unknownRecords, std::string_view verdict) {
    return Bytes(ReleasesJsonText(header, inspections, unknownRecords, verdict));
}
