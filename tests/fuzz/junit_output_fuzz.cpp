// Any run outcome, whatever its stored texts hold: the JUnit XML is
// well-formed XML 1.0 by expat's reading, in the shape strict readers
// validate (the suite's attributes all there, a non-empty hostname and a
// timestamp without zone; properties, then the cases with their times, then
// system-out and system-err; type and message on every failure and error),
// with a test case per release,
// unknown record and unreadable record list (one passing case when there is
// none), the counts the suite declares, and each case's name and report
// block reading back as given, every character XML cannot carry as U+FFFD.
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "formats/output_format.h"
#include "release_catalogue.h"
#include "report_text.h"
#include "utf8.h"

namespace {

// Units that XML treats specially or cannot carry, to be drawn often.
constexpr char16_t kAwkward[] = {0x00, 0x09, 0x0A, 0x0D, 0x1F, u'<', u'>', u'&', u'"', u']',
                                 0x7F, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFE, 0xFFFF, 0xFFFD};

std::u16string Text(FuzzInput& in) {
    std::u16string text;
    const std::size_t length = in.Byte() % 24;
    for (std::size_t i = 0; i < length && in.Remaining() > 0; ++i) {
        const std::uint8_t pick = in.Byte();
        if (pick < 0x60) {
            text.push_back(kAwkward[pick % (sizeof kAwkward / sizeof kAwkward[0])]);
        } else if (pick < 0xC0) {
            text.push_back(static_cast<char16_t>(u' ' + pick % 0x5F));
        } else {
            const std::uint8_t high = in.Byte();
            text.push_back(static_cast<char16_t>(high << 8 | in.Byte()));
        }
    }
    return text;
}

// The oracle's own reading of XML 1.0's Char production.
std::u16string AsXmlCarriesIt(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.append(text.substr(i++, 2));
            continue;
        }
        const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD);
        out.push_back(allowed ? c : char16_t(0xFFFD));
    }
    return out;
}

struct ReadCase {
    std::string name;
    std::string classname;
    std::string kind;  // "failure", "error" or empty
    std::string text;
};

// The suite's parts, in the order they must come.
enum class Part { Start, Properties, Cases, SystemOut, SystemErr };

struct Reading {
    std::vector<ReadCase> cases;
    std::string suiteAttributes;  // tests, failures and errors as written
    std::string hostname;
    std::string timestamp;
    bool inResult = false;
    int depth = 0;
    Part part = Part::Start;
};

// Decimal seconds: digits, optionally a point and more digits.
bool IsSeconds(const char* text) {
    const char* c = text;
    while (*c >= '0' && *c <= '9') ++c;
    if (c == text) return false;
    if (*c == '.') {
        const char* fraction = ++c;
        while (*c >= '0' && *c <= '9') ++c;
        if (c == fraction) return false;
    }
    return *c == 0;
}

// YYYY-MM-DDTHH:MM:SS, no zone.
bool IsTimestamp(const char* text) {
    constexpr const char* kShape = "dddd-dd-ddTdd:dd:dd";
    if (std::strlen(text) != std::strlen(kShape)) return false;
    for (std::size_t i = 0; kShape[i]; ++i) {
        if (kShape[i] == 'd' ? !(text[i] >= '0' && text[i] <= '9') : text[i] != kShape[i]) return false;
    }
    return true;
}

const char* Attribute(const XML_Char** attributes, const char* name) {
    for (; attributes[0]; attributes += 2) {
        if (std::strcmp(attributes[0], name) == 0) return attributes[1];
    }
    return nullptr;
}

void XMLCALL Start(void* data, const XML_Char* element, const XML_Char** attributes) {
    Reading& reading = *static_cast<Reading*>(data);
    ++reading.depth;
    if (std::strcmp(element, "testsuite") == 0) {
        if (reading.depth != 1) abort();
        for (const char* name : {"tests", "failures", "errors"}) {
            const char* value = Attribute(attributes, name);
            if (!value) abort();
            reading.suiteAttributes.append(value).append(" ");
        }
        const char* name = Attribute(attributes, "name");
        const char* skipped = Attribute(attributes, "skipped");
        const char* time = Attribute(attributes, "time");
        const char* timestamp = Attribute(attributes, "timestamp");
        const char* hostname = Attribute(attributes, "hostname");
        if (!name || !*name || !skipped || std::strcmp(skipped, "0") != 0 || !time || !IsSeconds(time) ||
            !timestamp || !hostname || !*hostname) {
            abort();
        }
        reading.hostname = hostname;
        reading.timestamp = timestamp;
    } else if (std::strcmp(element, "properties") == 0) {
        if (reading.depth != 2 || reading.part != Part::Start) abort();
        reading.part = Part::Properties;
    } else if (std::strcmp(element, "property") == 0) {
        if (reading.depth != 3 || reading.part != Part::Properties) abort();
        const char* name = Attribute(attributes, "name");
        if (!name || !*name || !Attribute(attributes, "value")) abort();
    } else if (std::strcmp(element, "testcase") == 0) {
        if (reading.depth != 2 || (reading.part != Part::Properties && reading.part != Part::Cases)) abort();
        reading.part = Part::Cases;
        const char* name = Attribute(attributes, "name");
        const char* classname = Attribute(attributes, "classname");
        const char* time = Attribute(attributes, "time");
        if (!name || !classname || !time || !IsSeconds(time)) abort();
        reading.cases.push_back({name, classname, {}, {}});
    } else if (std::strcmp(element, "failure") == 0 || std::strcmp(element, "error") == 0) {
        if (reading.depth != 3 || reading.cases.empty() || !reading.cases.back().kind.empty()) abort();
        if (!Attribute(attributes, "type") || !Attribute(attributes, "message")) abort();
        reading.cases.back().kind = element;
        reading.inResult = true;
    } else if (std::strcmp(element, "system-out") == 0) {
        if (reading.depth != 2 || reading.part != Part::Cases) abort();
        reading.part = Part::SystemOut;
    } else if (std::strcmp(element, "system-err") == 0) {
        if (reading.depth != 2 || reading.part != Part::SystemOut) abort();
        reading.part = Part::SystemErr;
    } else {
        abort();
    }
}

void XMLCALL End(void* data, const XML_Char*) {
    Reading& reading = *static_cast<Reading*>(data);
    --reading.depth;
    reading.inResult = false;
}

void XMLCALL Characters(void* data, const XML_Char* text, int length) {
    Reading& reading = *static_cast<Reading*>(data);
    if (reading.inResult) reading.cases.back().text.append(text, static_cast<std::size_t>(length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    RunOutcome outcome;
    const std::uint8_t shape = in.Byte();
    for (int i = shape % 4; i > 0; --i) {
        ReleaseInspection inspection{Text(in), static_cast<std::int32_t>(in.Word()), Text(in), (in.Byte() & 1) != 0,
                                     {}};
        for (int v = 0; v < 4; ++v) {
            ValueInspection value{Text(in), static_cast<ValueState>(in.Byte() % 4), Text(in), ValueDetail::None, 1, {}};
            value.waitedSeconds = in.Byte();
            inspection.values.push_back(value);
        }
        outcome.inspections.push_back(inspection);
    }
    for (int i = (shape >> 2) % 3; i > 0; --i) {
        outcome.unknownRecords.push_back({static_cast<std::int32_t>(in.Word()), (in.Byte() & 1) ? 64 : 32, Text(in)});
    }
    if (shape & 0x10) outcome.recordListError = in.Word();
    std::optional<std::u16string> computer;
    if (shape & 0x20) computer = Text(in);
    const UtcTime checkedAt{in.Byte() * 40, in.Byte() % 12 + 1, in.Byte() % 31 + 1, in.Byte() % 24, in.Byte() % 60,
                            in.Byte() % 60};
    Command command;
    command.releasesNamed = (shape & 0x40) != 0;

    const RunReport report{command, outcome, VerdictOf(outcome), computer, checkedAt, in.Word()};
    const std::string xml = EncodeUtf8(JunitOutput(report));

    Reading reading;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &reading);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Characters);
    const XML_Status status = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    if (status != XML_STATUS_OK) {
        std::fprintf(stderr, "not well-formed at line %lu: %s\n%s\n",
                     static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                     XML_ErrorString(XML_GetErrorCode(parser)), xml.c_str());
        abort();
    }
    XML_ParserFree(parser);

    // What each case must read back as, in order.
    std::vector<ReadCase> expected;
    const std::string classname =
        EncodeUtf8(AsXmlCarriesIt(computer && !computer->empty() ? u"tallisk." + *computer : u"tallisk"));
    for (const ReleaseInspection& inspection : outcome.inspections) {
        const char* kind = inspection.HasProblem() ? "failure" : inspection.NotCheckedCount() > 0 ? "error" : "";
        expected.push_back({EncodeUtf8(AsXmlCarriesIt(inspection.label)), classname, kind,
                            *kind ? EncodeUtf8(AsXmlCarriesIt(FormatReport(inspection))) : ""});
    }
    for (const UnknownRecord& record : outcome.unknownRecords) {
        const std::u16string view = u" (" + DecimalText(record.view) + u"-bit view)";
        expected.push_back({EncodeUtf8(FormatWithCode(u"ASPENPLUS%3d", record.code) + view), classname, "error",
                            EncodeUtf8(AsXmlCarriesIt(u"HKEY_LOCAL_MACHINE\\" + record.keyPath + view))});
    }
    if (outcome.recordListError) {
        expected.push_back({"setup records", classname, "error",
                            "the list of setup records (" + std::to_string(outcome.recordListView) +
                                "-bit view) could not be read (error " +
                                std::to_string(*outcome.recordListError) + ")"});
    }
    if (expected.empty()) {
        expected.push_back({command.releasesNamed ? "none of the named releases is installed"
                                                  : "no known release is installed",
                            classname, "", ""});
    }

    std::size_t failures = 0;
    std::size_t errors = 0;
    if (reading.cases.size() != expected.size()) abort();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ReadCase& read = reading.cases[i];
        const ReadCase& want = expected[i];
        if (read.name != want.name || read.classname != want.classname || read.kind != want.kind ||
            read.text != want.text) {
            std::fprintf(stderr, "case %zu reads back wrong:\n%s\n", i, xml.c_str());
            abort();
        }
        failures += want.kind == "failure";
        errors += want.kind == "error";
    }
    const std::string counts =
        std::to_string(expected.size()) + " " + std::to_string(failures) + " " + std::to_string(errors) + " ";
    if (reading.suiteAttributes != counts) abort();
    if (reading.part != Part::SystemErr) abort();
    const std::string hostname = computer && !computer->empty() ? EncodeUtf8(AsXmlCarriesIt(*computer)) : "localhost";
    if (reading.hostname != hostname) abort();
    // The check's start as the clock gave it, in UTC without a zone: the
    // Ant form for every year it can hold (a clock may give up to 30827).
    char timestamp[40];
    std::snprintf(timestamp, sizeof timestamp, "%04d-%02d-%02dT%02d:%02d:%02d", checkedAt.year, checkedAt.month,
                  checkedAt.day, checkedAt.hour, checkedAt.minute, checkedAt.second);
    if (reading.timestamp != timestamp || (checkedAt.year <= 9999 && !IsTimestamp(timestamp))) abort();
    return 0;
}
