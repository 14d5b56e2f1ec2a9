#include "json_bytes.h"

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
