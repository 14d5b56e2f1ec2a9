#include "release_json.h"

#include <initializer_list>
#include <iterator>

#include "release_catalogue.h"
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

void AppendJsonString(std::string& out, std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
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
}

std::string JsonString(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendJsonString(out, text);
    return out;
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

const char* Bool(bool value) { return value ? "true" : "false"; }

// The parts appended in one call: the document is written straight into its
// text, with no temporary strings between.
void Put(std::string& out, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) out.append(part);
}

void PutNumber(std::string& out, std::int64_t value) {
    for (const char16_t digit : DecimalText(value)) out += static_cast<char>(digit);
}

void AppendValue(std::string& out, const ValueInspection& value) {
    out += "        {\"name\": ";
    AppendJsonString(out, value.name);
    Put(out, {", \"state\": \"", ValueStateName(value.state), "\", \"path\": "});
    // Only a value that could not be read has no path; an empty stored
    // string is a path, and an empty one.
    if (value.state == ValueState::NotFound) {
        out += "null";
    } else {
        AppendJsonString(out, value.path);
    }
    out += ", \"detail\": ";
    if (const char* detail = ValueDetailName(value.detail)) {
        Put(out, {"\"", detail, "\""});
    } else {
        out += "null";
    }
    if (value.detail == ValueDetail::WrongType) Put(out, {", \"type\": \"", RegistryTypeName(value.type), "\""});
    if (value.error) {
        out += ", \"error\": ";
        PutNumber(out, *value.error);
    }
    out += '}';
}

void AppendRelease(std::string& out, const ReleaseInspection& inspection) {
    Put(out, {"    {", kLineEnd, "      \"label\": "});
    AppendJsonString(out, inspection.label);
    Put(out, {",", kLineEnd, "      \"code\": "});
    PutNumber(out, inspection.code);
    Put(out, {",", kLineEnd, "      \"keyPath\": "});
    AppendJsonString(out, inspection.keyPath);
    // Installed means the setup record's key opened; the same fact as
    // keyOpened, named for the question a collector asks.
    Put(out, {",", kLineEnd, "      \"keyOpened\": ", Bool(inspection.keyOpened), ",", kLineEnd,
              "      \"installed\": ", Bool(inspection.keyOpened), ",", kLineEnd,
              "      \"record\": \"", RecordStateName(inspection.record), "\",", kLineEnd});
    if (inspection.recordError) {
        out += "      \"error\": ";
        PutNumber(out, *inspection.recordError);
        Put(out, {",", kLineEnd});
    }
    Put(out, {"      \"problems\": ", Bool(inspection.HasProblem()), ",", kLineEnd, "      \"values\": [", kLineEnd});
    for (std::size_t i = 0; i < inspection.values.size(); ++i) {
        AppendValue(out, inspection.values[i]);
        if (i + 1 < inspection.values.size()) out += ',';
        out += kLineEnd;
    }
    Put(out, {"      ]", kLineEnd, "    }"});
}

void AppendUnknownRecord(std::string& out, const UnknownRecord& record) {
    out += "    {\"code\": ";
    PutNumber(out, record.code);
    out += ", \"view\": ";
    PutNumber(out, record.view);
    out += ", \"keyPath\": ";
    AppendJsonString(out, record.keyPath);
    out += "}";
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
    std::string number;
    PutNumber(number, type);
    return number;
}

std::string ReleasesJson(const JsonHeader& header, const std::vector<ReleaseInspection>& inspections,
                         const std::vector<UnknownRecord>& unknownRecords, std::string_view verdict) {
    std::string out;
    Put(out, {"{", kLineEnd, "  \"schema\": "});
    PutNumber(out, kJsonSchema);
    Put(out, {",", kLineEnd, "  \"tool\": {\"name\": "});
    AppendJsonString(out, header.toolName);
    out += ", \"version\": ";
    AppendJsonString(out, header.toolVersion);
    Put(out, {"},", kLineEnd, "  \"computer\": "});
    if (header.computer) {
        AppendJsonString(out, *header.computer);
    } else {
        out += "null";
    }
    Put(out, {",", kLineEnd, "  \"checkedAt\": "});
    AppendJsonString(out, header.checkedAt);
    Put(out, {",", kLineEnd, "  \"verdict\": \"", verdict, "\",", kLineEnd, "  \"problems\": ", Bool(AnyProblem(inspections)), ",", kLineEnd, "  \"releases\": [", kLineEnd});
    for (std::size_t i = 0; i < inspections.size(); ++i) {
        AppendRelease(out, inspections[i]);
        if (i + 1 < inspections.size()) out += ',';
        out += kLineEnd;
    }
    Put(out, {"  ],", kLineEnd, "  \"unknownRecords\": [", kLineEnd});
    for (std::size_t i = 0; i < unknownRecords.size(); ++i) {
        AppendUnknownRecord(out, unknownRecords[i]);
        if (i + 1 < unknownRecords.size()) out += ',';
        out += kLineEnd;
    }
    Put(out, {"  ]", kLineEnd, "}", kLineEnd});
    return out;
}
