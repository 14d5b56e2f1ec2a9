#include "release_json.h"

#include <iterator>

#include "report_text.h"

const char* ValueStateName(ValueState state) {
    switch (state) {
    case ValueState::Ok:
        return "ok";
    case ValueState::NotFound:
        return "not found";
    case ValueState::NotADirectory:
        return "not a directory";
    case ValueState::NotChecked:
        return "not checked";
    }
    return "not found";
}

std::string JsonString(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char16_t unit : text) {
        switch (unit) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (unit >= 0x20 && unit < 0x7F) {
                out += static_cast<char>(unit);
            } else {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
            }
        }
    }
    out += '"';
    return out;
}

namespace {

constexpr const char* kLineEnd = "\r\n";

const char* Bool(bool value) { return value ? "true" : "false"; }

void AppendValue(std::string& out, const ValueInspection& value) {
    out += "        {\"name\": ";
    out += JsonString(value.name);
    out += ", \"state\": \"";
    out += ValueStateName(value.state);
    out += "\", \"path\": ";
    // Only a value that could not be read has no path; an empty stored
    // string is a path, and an empty one.
    out += value.state == ValueState::NotFound ? std::string("null") : JsonString(value.path);
    const char* detail = ValueDetailName(value.detail);
    out += ", \"detail\": ";
    out += detail ? std::string("\"") + detail + '"' : std::string("null");
    if (value.detail == ValueDetail::WrongType) out += ", \"type\": \"" + RegistryTypeName(value.type) + '"';
    if (value.error) out += ", \"error\": " + std::to_string(*value.error);
    out += '}';
}

void AppendRelease(std::string& out, const ReleaseInspection& inspection) {
    out += "    {";
    out += kLineEnd;
    out += "      \"label\": " + JsonString(inspection.label) + ',' + kLineEnd;
    out += "      \"code\": " + std::to_string(inspection.code) + ',' + kLineEnd;
    out += "      \"keyPath\": " + JsonString(inspection.keyPath) + ',' + kLineEnd;
    out += std::string("      \"keyOpened\": ") + Bool(inspection.keyOpened) + ',' + kLineEnd;
    // Installed means the setup record's key opened; the same fact as
    // keyOpened, named for the question a collector asks.
    out += std::string("      \"installed\": ") + Bool(inspection.keyOpened) + ',' + kLineEnd;
    out += std::string("      \"record\": \"") + RecordStateName(inspection.record) + "\"," + kLineEnd;
    if (inspection.recordError) out += "      \"error\": " + std::to_string(*inspection.recordError) + ',' + kLineEnd;
    out += std::string("      \"problems\": ") + Bool(inspection.HasProblem()) + ',' + kLineEnd;
    out += "      \"values\": [";
    out += kLineEnd;
    for (std::size_t i = 0; i < inspection.values.size(); ++i) {
        AppendValue(out, inspection.values[i]);
        if (i + 1 < inspection.values.size()) out += ',';
        out += kLineEnd;
    }
    out += "      ]";
    out += kLineEnd;
    out += "    }";
}

void AppendUnknownRecord(std::string& out, const UnknownRecord& record) {
    out += "    {\"code\": " + std::to_string(record.code);
    out += ", \"view\": " + std::to_string(record.view);
    out += ", \"keyPath\": " + JsonString(record.keyPath) + '}';
}

}  // namespace

std::string RegistryTypeName(std::uint32_t type) {
    // Indexed by the type's number.
    static constexpr const char* kNames[] = {
        "REG_NONE",
        "REG_SZ",
        "REG_EXPAND_SZ",
        "REG_BINARY",
        "REG_DWORD",
        "REG_DWORD_BIG_ENDIAN",
        "REG_LINK",
        "REG_MULTI_SZ",
        "REG_RESOURCE_LIST",
        "REG_FULL_RESOURCE_DESCRIPTOR",
        "REG_RESOURCE_REQUIREMENTS_LIST",
        "REG_QWORD",
    };
    if (type < std::size(kNames)) return kNames[type];
    return std::to_string(type);
}

std::string ReleasesJson(const JsonHeader& header, const std::vector<ReleaseInspection>& inspections,
                         const std::vector<UnknownRecord>& unknownRecords, std::string_view verdict) {
    std::string out = "{";
    out += kLineEnd;
    out += "  \"schema\": " + std::to_string(kJsonSchema) + ',' + kLineEnd;
    out += "  \"tool\": {\"name\": " + JsonString(header.toolName);
    out += ", \"version\": " + JsonString(header.toolVersion);
    out += "},";
    out += kLineEnd;
    out += "  \"computer\": " + (header.computer ? JsonString(*header.computer) : std::string("null")) + ',' +
           kLineEnd;
    out += "  \"checkedAt\": " + JsonString(header.checkedAt) + ',' + kLineEnd;
    out += "  \"verdict\": \"";
    out += verdict;
    out += std::string("\",") + kLineEnd;
    out += std::string("  \"problems\": ") + Bool(AnyProblem(inspections)) + ',' + kLineEnd;
    out += "  \"releases\": [";
    out += kLineEnd;
    for (std::size_t i = 0; i < inspections.size(); ++i) {
        AppendRelease(out, inspections[i]);
        if (i + 1 < inspections.size()) out += ',';
        out += kLineEnd;
    }
    out += "  ],";
    out += kLineEnd;
    out += "  \"unknownRecords\": [";
    out += kLineEnd;
    for (std::size_t i = 0; i < unknownRecords.size(); ++i) {
        AppendUnknownRecord(out, unknownRecords[i]);
        if (i + 1 < unknownRecords.size()) out += ',';
        out += kLineEnd;
    }
    out += "  ]";
    out += kLineEnd;
    out += '}';
    out += kLineEnd;
    return out;
}
