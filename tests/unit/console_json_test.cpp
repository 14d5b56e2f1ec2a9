/*
 * Checks the text of the JSON report byte for byte, from the escaping of one string up to a whole
 * document with its CRLF line ends. The inspections and headers are built in the tests and handed
 * to ReleasesJson, so no registry or disk has to be set up. Some tests compare a whole document or
 * its start, while others search for a fragment or cut out a single value line. kHeader and
 * kHeaderLines describe the same header, once as data and once as expected text, and have to be
 * changed together.
 */
#include <gtest/gtest.h>

#include "inspections.h"
#include "json_bytes.h"

namespace {

// Gives the units of a text as hex for failure messages, where control characters and lone
// surrogates would be unreadable. u"a/b" becomes "0061 002f 0062 ", with a space after the last
// unit too.
std::string Shown(std::u16string_view text) {
    std::string shown;
    // A unit is at most ffff, so four digits, the space and the terminator take 6 of these 8
    // bytes.
    char hex[8];
    for (const char16_t unit : text) {
        std::snprintf(hex, sizeof hex, "%04x ", static_cast<unsigned>(unit));
        shown += hex;
    }
    return shown;
}

// Shared by the tests that do not examine the header itself. It is const, so a test that needs
// another list state changes a copy. The last two values given are the state of the record list
// and its error number.
const JsonHeader kHeader{u"tallisk-check", u"1.0.3.0", u"WS-0042", u"2026-12-16T04:05:06Z", 8, RecordList::Listed, 0};

// Stops before "verdict", because that line and "problems" differ between tests and are appended
// there. It starts at the opening brace, so the joined text can be compared from the first byte.
constexpr const char* kHeaderLines =
    "{\r\n"
    "  \"schema\": 5,\r\n"
    "  \"tool\": {\"name\": \"tallisk-check\", \"version\": \"1.0.3.0\"},\r\n"
    "  \"computer\": \"WS-0042\",\r\n"
    "  \"checkedAt\": \"2026-12-16T04:05:06Z\",\r\n"
    "  \"timeoutSeconds\": 8,\r\n";

// The JSON line of the one value of an inspection.
std::string ValueLine(const ValueInspection& value) {
    // One release with one value leaves a single line for the search below to find, and as the
    // last of its array that line ends without a comma.
    const ReleaseInspection inspection{u"7.2", 240, u"K", true, {value}};
    const std::string json = ReleasesJson(kHeader, {inspection}, {}, "problem");
    // Eight spaces are the indent of a value line. The tool line also holds {"name", but with a
    // single space before it, so it cannot match.
    const std::size_t start = json.find("        {\"name\"");
    // Drops the indent and stops before the line end. With start at 100 and the next CRLF at 160,
    // this takes 52 characters from position 108.
    return json.substr(start + 8, json.find("\r\n", start) - start - 8);
}

}  // namespace

TEST(JsonString, EscapesEverythingOutsidePrintableAscii) {
    const struct {
        std::u16string text;
        const char* json;
    } cases[] = {
        {u"", R"("")"},
        {u"C:\\Program Files (x86)\\AspenTech", R"("C:\\Program Files (x86)\\AspenTech")"},
        {u"say \"hi\"", R"("say \"hi\"")"},
        {u"\\\\server\\share\\", R"("\\\\server\\share\\")"},
        {u"a/b", R"("a/b")"},
        {u"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::u16string(u"a\0b", 3), R"("a\u0000b")"},
        {u"\x01\x1f\x20\x7e\x7f", R"("\u0001\u001f ~\u007f")"},
        {u"Ingenier\u00eda", R"("Ingenier\u00eda")"},
        {u"\u7528\u6237", R"("\u7528\u6237")"},
        {u"\u2028\uffff\ufeff", R"("\u2028\uffff\ufeff")"},
        // A pair is written unit by unit, which JSON reads back as the one character.
        {u"\U0001F600", R"("\ud83d\ude00")"},
        // Registry text may hold lone surrogates; strict parsers refuse their
        // escapes, so each is written as U+FFFD, a pair beside it kept whole.
        {std::u16string(1, char16_t(0xD800)), R"("\ufffd")"},
        {std::u16string{char16_t(0xDC00), u'x'}, R"("\ufffdx")"},
        {std::u16string{u'x', char16_t(0xDBFF)}, R"("x\ufffd")"},
        {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, R"("\ufffd\ufffd")"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, R"("\ufffd\ud83d\ude00")"},
        {std::u16string{char16_t(0xD83D), char16_t(0xDE00), char16_t(0xDE00)}, R"("\ud83d\ude00\ufffd")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.text), c.json) << Shown(c.text);
    }
}

TEST(JsonString, GivesPrintableAsciiForEveryUnit) {
    // In ascending order DBFF stands right before DC00, so those two form a valid pair while the
    // other surrogates are lone. The expected size is unaffected: a pair takes two six-character
    // escapes, just as two replaced units do.
    std::u16string every;
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and keep the loop
    // running for good.
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) every.push_back(static_cast<char16_t>(unit));
    const std::string json = JsonString(every);
    for (const char c : json) {
        // An assertion that ends the test at the first bad character, since the text has 392,725
        // of them. The casts print the byte as a number from 0 to 255 where char is signed.
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<unsigned char>(c));
    }
    // 95 printable units, 2 of which take a backslash; 5 short escapes; the
    // other 65,436 units as \uXXXX; two quotes.
    EXPECT_EQ(json.size(), 95u + 2u + 5u * 2u + (65536u - 95u - 5u) * 6u + 2u);
}

TEST(ValueStateName, NamesEachState) {
    // These texts are what the value lines carry as "state", so a changed name changes the
    // report's format.
    EXPECT_STREQ(ValueStateName(ValueState::Ok), "ok");
    EXPECT_STREQ(ValueStateName(ValueState::NotFound), "not found");
    EXPECT_STREQ(ValueStateName(ValueState::NotADirectory), "not a directory");
}

TEST(ReleasesJson, CarriesEachInspectionWholeAndTheOverallVerdict) {
    // Four values in state Ok give "problems": false for this release. The record state is left at
    // its default, which the report writes as "present".
    const ReleaseInspection sound{
        u"7.2", 240, u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS240\\Destinations", true,
        {Value(u"APRSYS240_ENGXEQ", ValueState::Ok, u"C:\\A\\engxeq"),
         Value(u"APRSYS240_ENG", ValueState::Ok, u"C:\\A\\eng"),
         Value(u"APRSYS240_GUI", ValueState::Ok, u"C:\\A\\gui"),
         Value(u"ASPENPLUS240_GUIFORMS", ValueState::Ok, u"C:\\A\\forms")}};
    // Covers the differences between failing values. NotFound gives a null path, while
    // NotADirectory with an empty text gives "", so a stored empty path can be told from no path.
    // The type number is shown for the wrong type alone, and error 3 appears while the zero errors
    // are left out. The quotes in the label check that labels are escaped.
    const ReleaseInspection broken{
        u"8.\"6\"", 320, u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS320\\Destinations", true,
        {Value(u"APRSYS320_ENGXEQ", ValueState::NotFound, u"", ValueDetail::WrongType, 4),
         Value(u"APRSYS320_ENG", ValueState::NotADirectory, u"", ValueDetail::NotAbsolute, 1),
         Value(u"APRSYS320_GUI", ValueState::NotADirectory, u"D:\\Ingenier\u00eda", ValueDetail::Missing, 2, 3),
         Value(u"ASPENPLUS320_GUIFORMS", ValueState::Ok, u"D:\\f", ValueDetail::None, 1)}};
    // The verdict is the caller's text, copied through, while the top "problems" is true because
    // one of the two releases has a problem. Comparing the whole document also fixes the order of
    // fields, the indents and the commas, which are absent after the last element.
    EXPECT_EQ(ReleasesJson(kHeader, {sound, broken}, {}, "problem"),
              std::string(kHeaderLines) +
              "  \"verdict\": \"problem\",\r\n"
              "  \"problems\": true,\r\n"
              "  \"releases\": [\r\n"
              "    {\r\n"
              "      \"label\": \"7.2\",\r\n"
              "      \"code\": 240,\r\n"
              "      \"keyPath\": \"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS240\\\\Destinations\",\r\n"
              "      \"keyOpened\": true,\r\n"
              "      \"installed\": true,\r\n"
              "      \"record\": \"present\",\r\n"
              "      \"problems\": false,\r\n"
              "      \"values\": [\r\n"
              "        {\"name\": \"APRSYS240_ENGXEQ\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\engxeq\", \"detail\": null},\r\n"
              "        {\"name\": \"APRSYS240_ENG\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\eng\", \"detail\": null},\r\n"
              "        {\"name\": \"APRSYS240_GUI\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\gui\", \"detail\": null},\r\n"
              "        {\"name\": \"ASPENPLUS240_GUIFORMS\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\forms\", \"detail\": null}\r\n"
              "      ]\r\n"
              "    },\r\n"
              "    {\r\n"
              "      \"label\": \"8.\\\"6\\\"\",\r\n"
              "      \"code\": 320,\r\n"
              "      \"keyPath\": \"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS320\\\\Destinations\",\r\n"
              "      \"keyOpened\": true,\r\n"
              "      \"installed\": true,\r\n"
              "      \"record\": \"present\",\r\n"
              "      \"problems\": true,\r\n"
              "      \"values\": [\r\n"
              "        {\"name\": \"APRSYS320_ENGXEQ\", \"state\": \"not found\", \"path\": null, "
              "\"detail\": \"wrong type\", \"type\": \"REG_DWORD\"},\r\n"
              "        {\"name\": \"APRSYS320_ENG\", \"state\": \"not a directory\", \"path\": \"\", "
              "\"detail\": \"not absolute\"},\r\n"
              "        {\"name\": \"APRSYS320_GUI\", \"state\": \"not a directory\", "
              "\"path\": \"D:\\\\Ingenier\\u00eda\", \"detail\": \"missing\", \"error\": 3},\r\n"
              "        {\"name\": \"ASPENPLUS320_GUIFORMS\", \"state\": \"ok\", \"path\": \"D:\\\\f\", \"detail\": null}\r\n"
              "      ]\r\n"
              "    }\r\n"
              "  ],\r\n"
              "  \"recordList\": {\"state\": \"listed\"},\r\n"
              "  \"unknownRecords\": [\r\n"
              "  ]\r\n"
              "}\r\n");
}

TEST(ReleasesJson, AKeyThatDidNotOpenIsAProblemAndCodesKeepTheirSign) {
    // There are no values that could fail, so the problem comes from the release itself: its key
    // did not open and its record is absent.
    const ReleaseInspection missing{u"x", -42, u"K", false, {}, RecordState::Absent};
    const std::string json = ReleasesJson(kHeader, {missing}, {}, "problem");
    EXPECT_NE(json.find("  \"problems\": true,\r\n"), std::string::npos);
    EXPECT_NE(json.find("      \"code\": -42,\r\n"), std::string::npos);
    // Searched as one piece, so these four lines must also follow one another in this order.
    EXPECT_NE(json.find("      \"keyOpened\": false,\r\n      \"installed\": false,\r\n      \"record\": \"absent\",\r\n"
                        "      \"problems\": true,\r\n"),
              std::string::npos);
    // An empty array keeps its brackets on two lines, with no blank line between them.
    EXPECT_NE(json.find("      \"values\": [\r\n      ]\r\n"), std::string::npos);
}

TEST(ReleasesJson, NothingInspectedIsNoProblem) {
    // With no releases the flag is false, and both arrays are still written, so a reader finds the
    // same fields as in a full report.
    EXPECT_EQ(ReleasesJson(kHeader, {}, {}, "ok"),
              std::string(kHeaderLines) + "  \"verdict\": \"ok\",\r\n  \"problems\": false,\r\n  \"releases\": [\r\n  ],\r\n"
                                           "  \"recordList\": {\"state\": \"listed\"},\r\n"
                                           "  \"unknownRecords\": [\r\n  ]\r\n}\r\n");
}

TEST(ReleasesJson, HeaderTextsAreEscapedAndAnUnknownComputerIsNull) {
    // The computer name is optional: without one the report holds a bare null, not the quoted text
    // "null". The quote in the tool name has to come out as \" for the line to stay valid JSON.
    const JsonHeader header{u"t\"k", u"2.0", std::nullopt, u"1999-01-02T03:04:05Z", 300, RecordList::NotRead, 0};
    const std::string json = ReleasesJson(header, {}, {}, "ok");
    const std::string start =
        "{\r\n"
        "  \"schema\": 5,\r\n"
        "  \"tool\": {\"name\": \"t\\\"k\", \"version\": \"2.0\"},\r\n"
        "  \"computer\": null,\r\n"
        "  \"checkedAt\": \"1999-01-02T03:04:05Z\",\r\n"
        "  \"timeoutSeconds\": 300,\r\n"
        "  \"verdict\": \"ok\",\r\n"
        "  \"problems\": false,\r\n";
    // Comparing the start alone leaves the releases and the record list to other tests.
    EXPECT_EQ(json.substr(0, start.size()), start);
    const JsonHeader wide{u"tallisk-check", u"1", u"PC-\u00c9T\u00c9", u"x", 8, RecordList::Listed, 0};
    EXPECT_NE(ReleasesJson(wide, {}, {}, "ok").find("  \"computer\": \"PC-\\u00c9T\\u00c9\",\r\n"), std::string::npos);
}

TEST(ReleasesJson, SaysWhetherTheRecordListWasReadAndWhatStoppedIt) {
    // In the unreadable case the error number stands beside the state. The other two have error 0
    // and get no "error" field.
    const struct {
        RecordList list;
        std::uint32_t error;
        const char* line;
    } cases[] = {
        {RecordList::Listed, 0, "  \"recordList\": {\"state\": \"listed\"},\r\n"},
        {RecordList::Unreadable, 5, "  \"recordList\": {\"state\": \"unreadable\", \"error\": 5},\r\n"},
        {RecordList::NotRead, 0, "  \"recordList\": {\"state\": \"not read\"},\r\n"},
    };
    for (const auto& c : cases) {
        JsonHeader header = kHeader;
        header.recordList = c.list;
        header.recordListError = c.error;
        // The fragment runs from the closing bracket of the releases to the unknown records, so
        // the list's line must stand directly between them.
        EXPECT_NE(ReleasesJson(header, {}, {}, "ok").find(std::string("  ],\r\n") + c.line + "  \"unknownRecords\""),
                  std::string::npos)
            << c.line;
    }
}

TEST(ReleasesJson, EachDetailWithItsTypeOrError) {
    // Rules the cases pin down: "type" belongs to the wrong-type detail and is written even for
    // type 0, as REG_NONE. "error" is written when it is not zero, so the too-long detail appears
    // once with 234 and once without. The largest error, 4294967295, would read -1 if it were
    // handled as signed. "pathAltered" is present when it is true and left out otherwise.
    const struct {
        ValueInspection value;
        const char* line;
    } cases[] = {
        {Value(u"A", ValueState::Ok, u"C:\\a", ValueDetail::None, 1),
         R"({"name": "A", "state": "ok", "path": "C:\\a", "detail": null})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::KeyMissing),
         R"({"name": "A", "state": "not found", "path": null, "detail": "key missing"})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::ValueMissing, 0, 2),
         R"({"name": "A", "state": "not found", "path": null, "detail": "value missing", "error": 2})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::WrongType, 4),
         R"({"name": "A", "state": "not found", "path": null, "detail": "wrong type", "type": "REG_DWORD"})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::WrongType, 0),
         R"({"name": "A", "state": "not found", "path": null, "detail": "wrong type", "type": "REG_NONE"})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::TooLong, 1, 234),
         R"({"name": "A", "state": "not found", "path": null, "detail": "too long", "error": 234})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::TooLong, 1),
         R"({"name": "A", "state": "not found", "path": null, "detail": "too long"})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::OddByteCount, 1),
         R"({"name": "A", "state": "not found", "path": null, "detail": "odd byte count"})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::NoTerminator, 2),
         R"({"name": "A", "state": "not found", "path": null, "detail": "no terminator"})"},
        {Value(u"A", ValueState::NotFound, u"", ValueDetail::Unreadable, 0, 5),
         R"({"name": "A", "state": "not found", "path": null, "detail": "unreadable", "error": 5})"},
        {Value(u"A", ValueState::NotADirectory, u"\\\\s\\x", ValueDetail::Missing, 1, 2),
         R"({"name": "A", "state": "not a directory", "path": "\\\\s\\x", "detail": "missing", "error": 2})"},
        {Value(u"A", ValueState::NotADirectory, u"C:\\f.log", ValueDetail::IsAFile, 1),
         R"({"name": "A", "state": "not a directory", "path": "C:\\f.log", "detail": "is a file"})"},
        {Value(u"A", ValueState::NotADirectory, u"%X%", ValueDetail::NotAbsolute, 2),
         R"({"name": "A", "state": "not a directory", "path": "%X%", "detail": "not absolute"})"},
        {Value(u"A", ValueState::NotADirectory, u"C:\\a", ValueDetail::AccessDenied, 1, 5),
         R"({"name": "A", "state": "not a directory", "path": "C:\\a", "detail": "access denied", "error": 5})"},
        {Value(u"A", ValueState::NotADirectory, u"E:\\a", ValueDetail::NotReady, 1, 21),
         R"({"name": "A", "state": "not a directory", "path": "E:\\a", "detail": "not ready", "error": 21})"},
        {Value(u"A", ValueState::NotADirectory, u"\\\\s\\a", ValueDetail::Unreachable, 1, 53),
         R"({"name": "A", "state": "not a directory", "path": "\\\\s\\a", "detail": "unreachable", "error": 53})"},
        {Value(u"A", ValueState::NotADirectory, u"C:\\a", ValueDetail::Error, 1, 4294967295u),
         R"({"name": "A", "state": "not a directory", "path": "C:\\a", "detail": "error", "error": 4294967295})"},
        // A path written with U+FFFD for a lone surrogate says so; a pair is no alteration.
        {Value(u"A", ValueState::Ok, std::u16string{u'C', u':', u'\\', char16_t(0xDC00)}, ValueDetail::None, 1),
         R"({"name": "A", "state": "ok", "path": "C:\\\ufffd", "pathAltered": true, "detail": null})"},
        {Value(u"A", ValueState::NotADirectory, std::u16string{u'x', char16_t(0xD800)}, ValueDetail::Missing, 1, 3),
         R"({"name": "A", "state": "not a directory", "path": "x\ufffd", "pathAltered": true, "detail": "missing", "error": 3})"},
        {Value(u"A", ValueState::Ok, u"C:\\\U0001F600", ValueDetail::None, 1),
         R"({"name": "A", "state": "ok", "path": "C:\\\ud83d\ude00", "detail": null})"},
    };
    // The whole line is compared, so an extra field fails a case as surely as a missing one.
    for (const auto& c : cases) EXPECT_EQ(ValueLine(c.value), c.line) << c.line;
}

TEST(RegistryTypeName, NamesEveryTypeWindowsNamesAndNumbersTheRest) {
    // The position in this array is the registry type number, from 0 for REG_NONE to 11 for
    // REG_QWORD, so the order must not change.
    const char* const names[] = {"REG_NONE", "REG_SZ", "REG_EXPAND_SZ", "REG_BINARY", "REG_DWORD",
                                 "REG_DWORD_BIG_ENDIAN", "REG_LINK", "REG_MULTI_SZ", "REG_RESOURCE_LIST",
                                 "REG_FULL_RESOURCE_DESCRIPTOR", "REG_RESOURCE_REQUIREMENTS_LIST", "REG_QWORD"};
    for (std::uint32_t type = 0; type < std::size(names); ++type) EXPECT_EQ(RegistryTypeName(type), names[type]);
    // 12 is the first number past the table, and the largest 32-bit value must be written
    // unsigned.
    EXPECT_EQ(RegistryTypeName(12), "12");
    EXPECT_EQ(RegistryTypeName(0xFFFFFFFF), "4294967295");
}
