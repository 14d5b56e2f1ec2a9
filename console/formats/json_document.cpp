/*
 * Writes the inspections of a run as one JSON document. ReleasesJsonText appends the header
 * fields, then each release with its values through AppendRelease and AppendValue, then the
 * unknown records, all into a single string. Punctuation and line ends are written by hand, so
 * each helper relies on its caller for the commas around it. Text that comes from outside the
 * code, such as paths and labels, goes through AppendJsonString, which escapes it.
 */
#include "formats/json_document.h"

#include <initializer_list>
#include <iterator>

#include "text/joined_text.h"
#include "line_end.h"
#include "release_catalogue.h"
#include "report_text.h"
#include "utf16_units.h"

// False for an empty list: no inspection means no problem.
bool AnyProblem(const std::vector<ReleaseInspection>& inspections) {
    for (const ReleaseInspection& inspection : inspections) {
        if (inspection.HasProblem()) return true;
    }
    return false;
}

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

// Writes the quotes as well, so callers add none. The output is plain ASCII whatever the input.
void AppendJsonString(std::u16string& out, std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += u'"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = IsLoneSurrogateAt(text, i) ? kReplacementCharacter : text[i];
        switch (unit) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\b':
            out += u"\\b";
            break;
        case u'\f':
            out += u"\\f";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (unit >= 0x20 && unit < 0x7F) {
                out += unit;
            } else {
                out += u"\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<char16_t>(kHex[(unit >> shift) & 0xF]);
            }
        }
    }
    out += u'"';
}

// Null for a number beyond the table, such as 12; callers must test for it before using the name
// as text.
const char* KnownRegistryTypeName(std::uint32_t type) {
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
    return type < std::size(kNames) ? kNames[type] : nullptr;
}

namespace {


const char* Bool(bool value) { return value ? "true" : "false"; }

const char* RecordListStateName(RecordList list) {
    switch (list) {
    case RecordList::Listed:
        return "listed";
    case RecordList::Unreadable:
        return "unreadable";
    case RecordList::NotRead:
        return "not read";
    }
    return "unreadable";
}

// The parts appended in one call: the document is written straight into its
// text, with no temporary strings between.
void Put(std::u16string& out, std::initializer_list<std::string_view> parts) {
    // Each part has to be a non-null string, since a string_view cannot be made from a null
    // pointer. Names that may be null are tested before they are passed here.
    for (const std::string_view part : parts) AppendAscii(out, part);
}

void PutNumber(std::u16string& out, std::int64_t value) { out.append(DecimalText(value)); }

// Writes no quotes. AppendValue puts them around the result, so an unknown type 20 appears as the
// string "20" and the field is a string in either case.
void PutTypeName(std::u16string& out, std::uint32_t type) {
    if (const char* name = KnownRegistryTypeName(type)) {
        Put(out, {name});
    } else {
        PutNumber(out, type);
    }
}

// Writes one value as an object on a single line. The optional fields pathAltered, type and error
// bring their own leading comma, so leaving one out keeps the JSON valid.
void AppendValue(std::u16string& out, const ValueInspection& value) {
    Put(out, {"        {\"name\": "});
    AppendJsonString(out, value.name);
    Put(out, {", \"state\": \"", ValueStateName(value.state), "\", \"path\": "});
    // Only a value that could not be read has no path; an empty stored
    // string is a path, and an empty one.
    if (value.state == ValueState::NotFound) {
        Put(out, {"null"});
    } else {
        AppendJsonString(out, value.path);
    }
    // The path as written is not the stored text: a reader that uses it
    // as a folder name must know.
    if (value.state != ValueState::NotFound && HasLoneSurrogate(value.path)) Put(out, {", \"pathAltered\": true"});
    Put(out, {", \"detail\": "});
    // No name for the detail means there is none to give; the field is then written as null, so
    // that it is present for every value.
    if (const char* detail = ValueDetailName(value.detail)) {
        Put(out, {"\"", detail, "\""});
    } else {
        Put(out, {"null"});
    }
    if (value.detail == ValueDetail::WrongType) {
        Put(out, {", \"type\": \""});
        PutTypeName(out, value.type);
        Put(out, {"\""});
    }
    // Tests whether an error was recorded, not whether it is 0: a recorded 0 is written too.
    if (value.error) {
        Put(out, {", \"error\": "});
        PutNumber(out, *value.error);
    }
    out += u'}';
}

// Ends without a comma or line end, which the caller adds because only it knows whether another
// release follows.
void AppendRelease(std::u16string& out, const ReleaseInspection& inspection) {
    Put(out, {"    {\r\n      \"label\": "});
    AppendJsonString(out, inspection.label);
    Put(out, {",\r\n      \"code\": "});
    PutNumber(out, inspection.code);
    Put(out, {",\r\n      \"keyPath\": "});
    AppendJsonString(out, inspection.keyPath);
    // Installed means the setup record's key opened; the same fact as
    // keyOpened, named for the question a collector asks.
    Put(out, {",\r\n      \"keyOpened\": ", Bool(inspection.keyOpened), ",\r\n      \"installed\": ",
              Bool(inspection.keyOpened), ",\r\n      \"record\": \"", RecordStateName(inspection.record), "\",\r\n"});
    // The optional line ends with its own comma, as "problems" always follows it.
    if (inspection.recordError) {
        Put(out, {"      \"error\": "});
        PutNumber(out, *inspection.recordError);
        Put(out, {",\r\n"});
    }
    Put(out, {"      \"problems\": ", Bool(inspection.HasProblem()), ",\r\n      \"values\": [\r\n"});
    for (std::size_t i = 0; i < inspection.values.size(); ++i) {
        AppendValue(out, inspection.values[i]);
        // JSON allows no comma after the last element. Written as i + 1 < size, the test also
        // needs no subtraction from a size that could be 0.
        if (i + 1 < inspection.values.size()) out += u',';
        Put(out, {kAsciiLineEnd});
    }
    Put(out, {"      ]\r\n    }"});
}

void AppendUnknownRecord(std::u16string& out, const UnknownRecord& record) {
    Put(out, {"    {\"code\": "});
    PutNumber(out, record.code);
    Put(out, {", \"view\": "});
    PutNumber(out, record.view);
    Put(out, {", \"keyPath\": "});
    AppendJsonString(out, record.keyPath);
    Put(out, {"}"});
}

}  // namespace

// The verdict is put between quotes without escaping, so it must be ASCII text with no quote,
// backslash or control character.
std::u16string ReleasesJsonText(const JsonHeader& header, const std::vector<ReleaseInspection>& inspections,
                                const std::vector<UnknownRecord>& unknownRecords, std::string_view verdict) {
    std::u16string out;
    Put(out, {"{\r\n  \"schema\": "});
    PutNumber(out, kJsonSchema);
    Put(out, {",\r\n  \"tool\": {\"name\": "});
    AppendJsonString(out, header.toolName);
    Put(out, {", \"version\": "});
    AppendJsonString(out, header.toolVersion);
    Put(out, {"},\r\n  \"computer\": "});
    // An unknown computer name is written as null, which a reader can tell from an empty name.
    if (header.computer) {
        AppendJsonString(out, *header.computer);
    } else {
        Put(out, {"null"});
    }
    Put(out, {",\r\n  \"checkedAt\": "});
    AppendJsonString(out, header.checkedAt);
    Put(out, {",\r\n  \"timeoutSeconds\": "});
    PutNumber(out, header.timeoutSeconds);
    Put(out, {",\r\n  \"verdict\": \"", verdict, "\",\r\n  \"problems\": ", Bool(AnyProblem(inspections)),
              ",\r\n  \"releases\": [\r\n"});
    for (std::size_t i = 0; i < inspections.size(); ++i) {
        AppendRelease(out, inspections[i]);
        if (i + 1 < inspections.size()) out += u',';
        Put(out, {kAsciiLineEnd});
    }
    Put(out, {"  ],\r\n  \"recordList\": {\"state\": \"", RecordListStateName(header.recordList), "\""});
    // The error number is written only when the list could not be read; in the other states the
    // field is absent, not 0.
    if (header.recordList == RecordList::Unreadable) {
        Put(out, {", \"error\": "});
        PutNumber(out, header.recordListError);
    }
    Put(out, {"},\r\n  \"unknownRecords\": [\r\n"});
    // With no unknown records the loop writes nothing, and the brackets around it form an empty
    // array.
    for (std::size_t i = 0; i < unknownRecords.size(); ++i) {
        AppendUnknownRecord(out, unknownRecords[i]);
        if (i + 1 < unknownRecords.size()) out += u',';
        Put(out, {kAsciiLineEnd});
    }
    Put(out, {"  ]\r\n}\r\n"});
    return out;
}
