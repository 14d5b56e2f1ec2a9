// Any inspections and any header, with any stored text (lone surrogates,
// control characters, quotes, backslashes): the document is plain ASCII in
// CR LF lines with no escape of a lone surrogate, a strict JSON parser
// accepts it as written, every string decodes to exactly the text it was
// made from (a lone surrogate as U+FFFD), and a path so altered says so.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_input.h"
#include "json_bytes.h"
#include "report_text.h"
#include "utf8.h"
#include "records/setup_records.h"

namespace {

using Json = nlohmann::json;

constexpr int kValueStates = static_cast<int>(ValueState::NotChecked) + 1;
constexpr int kValueDetails = static_cast<int>(ValueDetail::NoHelperPlace) + 1;
constexpr int kRecordStates = static_cast<int>(RecordState::Unreadable) + 1;
constexpr const char* kVerdicts[] = {"ok", "not checked", "problem"};

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Up to 255 units; one byte gives U+0001..U+00FE (quotes, backslashes and
// control characters among them), 0xFF then two bytes give any unit.
std::u16string Text(FuzzInput& in) {
    std::u16string text;
    for (std::size_t length = in.Byte(); length > 0 && in.Remaining() > 0; --length) {
        const std::uint8_t byte = in.Byte();
        if (byte == 0xFF) {
            const std::uint8_t low = in.Byte();
            text.push_back(static_cast<char16_t>(low | (in.Byte() << 8)));
        } else {
            text.push_back(static_cast<char16_t>(byte));
        }
    }
    return text;
}

ReleaseInspection Release(FuzzInput& in) {
    ReleaseInspection release{Text(in), static_cast<std::int32_t>(in.Word()), Text(in), (in.Byte() & 1) != 0, {}};
    for (int count = in.Byte() % 6; count > 0; --count) {
        ValueInspection value{Text(in), static_cast<ValueState>(in.Byte() % kValueStates), Text(in),
                              static_cast<ValueDetail>(in.Byte() % kValueDetails), 0, {}};
        const std::uint8_t extra = in.Byte();
        value.type = (extra & 1) ? in.Word() : extra >> 4;
        if (extra & 2) value.error = in.Word();
        release.values.push_back(std::move(value));
    }
    const std::uint8_t record = in.Byte();
    release.record = static_cast<RecordState>(record % kRecordStates);
    if (record & 0x80) release.recordError = in.Word();
    return release;
}

// The text as UTF-8, each lone surrogate as U+FFFD: what a parser that
// decodes to UTF-8 can give back for it.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (IsSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Every surrogate escape is half of a pair, in order: I-JSON (RFC 7493)
// refuses a document with a lone one, so none may be written.
bool OnlyPairedSurrogateEscapes(const std::string& document) {
    const auto escapeAt = [&](std::size_t at) -> std::optional<std::uint32_t> {
        if (at + 6 > document.size() || document[at] != '\\' || document[at + 1] != 'u') return std::nullopt;
        return static_cast<std::uint32_t>(std::stoul(document.substr(at + 2, 4), nullptr, 16));
    };
    for (std::size_t i = 0; i < document.size();) {
        if (document[i] != '\\') {
            ++i;
            continue;
        }
        const std::optional<std::uint32_t> unit = escapeAt(i);
        if (!unit) {  // a two-character escape
            i += 2;
            continue;
        }
        if (IsHighSurrogate(*unit)) {
            const std::optional<std::uint32_t> next = escapeAt(i + 6);
            if (!next || !IsLowSurrogate(*next)) return false;
            i += 12;
        } else if (IsSurrogate(*unit)) {
            return false;
        } else {
            i += 6;
        }
    }
    return true;
}

bool HasLoneSurrogate(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            ++i;
        } else if (IsSurrogate(text[i])) {
            return true;
        }
    }
    return false;
}

void Expect(bool holds) {
    if (!holds) abort();
}

void ExpectKeys(const Json& object, std::vector<std::string> keys) {
    Expect(object.is_object() && object.size() == keys.size());
    for (const std::string& key : keys) Expect(object.contains(key));
}

void ExpectText(const Json& value, std::u16string_view text) { Expect(value.is_string() && value == Utf8(text)); }

void CheckValue(const Json& json, const ValueInspection& value) {
    std::vector<std::string> keys = {"name", "state", "path", "detail"};
    const bool altered = value.state != ValueState::NotFound && HasLoneSurrogate(value.path);
    if (altered) keys.push_back("pathAltered");
    if (value.detail == ValueDetail::WrongType) keys.push_back("type");
    if (value.error) keys.push_back("error");
    ExpectKeys(json, keys);
    ExpectText(json["name"], value.name);
    Expect(json["state"] == ValueStateName(value.state));
    if (value.state == ValueState::NotFound) {
        Expect(json["path"].is_null());
    } else {
        ExpectText(json["path"], value.path);
    }
    if (altered) Expect(json["pathAltered"] == true);
    const char* detail = ValueDetailName(value.detail);
    Expect(detail ? json["detail"] == detail : json["detail"].is_null());
    if (value.detail == ValueDetail::WrongType) Expect(json["type"] == RegistryTypeName(value.type));
    if (value.error) Expect(json["error"].is_number_unsigned() && json["error"] == *value.error);
}

void CheckRelease(const Json& json, const ReleaseInspection& release) {
    std::vector<std::string> keys = {"label", "code", "keyPath", "keyOpened", "installed", "record", "problems", "values"};
    if (release.recordError) keys.push_back("error");
    ExpectKeys(json, keys);
    Expect(json["record"] == RecordStateName(release.record));
    if (release.recordError) Expect(json["error"].is_number_unsigned() && json["error"] == *release.recordError);
    ExpectText(json["label"], release.label);
    Expect(json["code"].is_number_integer() && json["code"] == release.code);
    ExpectText(json["keyPath"], release.keyPath);
    Expect(json["keyOpened"] == release.keyOpened);
    Expect(json["installed"] == release.keyOpened);
    Expect(json["problems"] == release.HasProblem());
    Expect(json["values"].is_array() && json["values"].size() == release.values.size());
    for (std::size_t i = 0; i < release.values.size(); ++i) CheckValue(json["values"][i], release.values[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    JsonHeader header{Text(in), Text(in), {}, Text(in), in.Word(), static_cast<RecordList>(in.Byte() % 3), in.Word()};
    // Either view, from a bit of the error, so that the corpus keeps its meaning.
    header.recordListView = header.recordListError % 2 == 0 ? 32 : 64;
    if (in.Byte() & 1) header.computer = Text(in);
    std::vector<ReleaseInspection> releases;
    for (int count = in.Byte() % 10; count > 0; --count) releases.push_back(Release(in));

    std::vector<UnknownRecord> unknown;
    for (int count = in.Byte() % 4; count > 0; --count) {
        const std::int32_t code = static_cast<std::int32_t>(in.Word());
        const int view = (in.Byte() & 1) ? 64 : 32;
        unknown.push_back({code, view, Text(in)});
    }
    const char* verdict = kVerdicts[in.Byte() % 3];

    const std::string document = ReleasesJson(header, releases, unknown, verdict);

    // Plain ASCII in CR LF lines, whatever code page reads it.
    Expect(document.size() >= 2 && document.compare(document.size() - 2, 2, "\r\n") == 0);
    for (std::size_t i = 0; i < document.size(); ++i) {
        const auto c = static_cast<unsigned char>(document[i]);
        if (c == '\r') {
            Expect(i + 1 < document.size() && document[i + 1] == '\n');
        } else if (c == '\n') {
            Expect(i > 0 && document[i - 1] == '\r');
        } else {
            Expect(c >= 0x20 && c < 0x7F);
        }
    }

    // Parsed exactly as written, as a strict reader does.
    Expect(OnlyPairedSurrogateEscapes(document));
    const Json json = Json::parse(document, nullptr, false);
    Expect(!json.is_discarded());

    ExpectKeys(json, {"schema", "tool", "computer", "checkedAt", "timeoutSeconds", "verdict", "problems", "releases",
                      "recordList", "unknownRecords"});
    Expect(json["timeoutSeconds"].is_number_unsigned() && json["timeoutSeconds"] == header.timeoutSeconds);
    const Json& recordList = json["recordList"];
    switch (header.recordList) {
    case RecordList::Listed:
        Expect(recordList == Json{{"state", "listed"}});
        break;
    case RecordList::NotRead:
        Expect(recordList == Json{{"state", "not read"}});
        break;
    case RecordList::Unreadable:
        Expect(recordList ==
               Json{{"state", "unreadable"}, {"error", header.recordListError}, {"view", header.recordListView}});
        break;
    }
    Expect(json["verdict"] == verdict);
    Expect(json["schema"] == kJsonSchema);
    ExpectKeys(json["tool"], {"name", "version"});
    ExpectText(json["tool"]["name"], header.toolName);
    ExpectText(json["tool"]["version"], header.toolVersion);
    if (header.computer) {
        ExpectText(json["computer"], *header.computer);
    } else {
        Expect(json["computer"].is_null());
    }
    ExpectText(json["checkedAt"], header.checkedAt);
    Expect(json["problems"] == AnyProblem(releases));
    Expect(json["releases"].is_array() && json["releases"].size() == releases.size());
    for (std::size_t i = 0; i < releases.size(); ++i) CheckRelease(json["releases"][i], releases[i]);
    Expect(json["unknownRecords"].is_array() && json["unknownRecords"].size() == unknown.size());
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        const Json& record = json["unknownRecords"][i];
        ExpectKeys(record, {"code", "view", "keyPath"});
        Expect(record["code"].is_number_integer() && record["code"] == unknown[i].code);
        Expect(record["view"] == unknown[i].view);
        ExpectText(record["keyPath"], unknown[i].keyPath);
    }

    return 0;
}
