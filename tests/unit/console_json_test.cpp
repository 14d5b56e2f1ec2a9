#include <gtest/gtest.h>

#include "release_json.h"

namespace {

std::string Shown(std::u16string_view text) {
    std::string shown;
    char hex[8];
    for (const char16_t unit : text) {
        std::snprintf(hex, sizeof hex, "%04x ", static_cast<unsigned>(unit));
        shown += hex;
    }
    return shown;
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
        // Lone surrogates cannot be UTF-8, but registry text may hold them.
        {std::u16string(1, char16_t(0xD800)), R"("\ud800")"},
        {std::u16string{char16_t(0xDC00), u'x'}, R"("\udc00x")"},
        {std::u16string{u'x', char16_t(0xDBFF)}, R"("x\udbff")"},
        {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, R"("\ude00\ud83d")"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, R"("\ud83d\ud83d\ude00")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonString(c.text), c.json) << Shown(c.text);
    }
}

TEST(JsonString, GivesPrintableAsciiForEveryUnit) {
    std::u16string every;
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) every.push_back(static_cast<char16_t>(unit));
    const std::string json = JsonString(every);
    for (const char c : json) {
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<unsigned char>(c));
    }
    // 95 printable units, 2 of which take a backslash; 5 short escapes; the
    // other 65,436 units as \uXXXX; two quotes.
    EXPECT_EQ(json.size(), 95u + 2u + 5u * 2u + (65536u - 95u - 5u) * 6u + 2u);
}

TEST(ValueStateName, NamesEachState) {
    EXPECT_STREQ(ValueStateName(ValueState::Ok), "ok");
    EXPECT_STREQ(ValueStateName(ValueState::NotFound), "not found");
    EXPECT_STREQ(ValueStateName(ValueState::NotADirectory), "not a directory");
}

TEST(ReleasesJson, CarriesEachInspectionWholeAndTheOverallVerdict) {
    const ReleaseInspection sound{
        u"7.2", 240, u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS240\\Destinations", true,
        {{u"APRSYS240_ENGXEQ", ValueState::Ok, u"C:\\A\\engxeq"},
         {u"APRSYS240_ENG", ValueState::Ok, u"C:\\A\\eng"},
         {u"APRSYS240_GUI", ValueState::Ok, u"C:\\A\\gui"},
         {u"ASPENPLUS240_GUIFORMS", ValueState::Ok, u"C:\\A\\forms"}}};
    const ReleaseInspection broken{
        u"8.\"6\"", 320, u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS320\\Destinations", true,
        {{u"APRSYS320_ENGXEQ", ValueState::NotFound, u""},
         {u"APRSYS320_ENG", ValueState::NotADirectory, u""},
         {u"APRSYS320_GUI", ValueState::NotADirectory, u"D:\\Ingenier\u00eda"},
         {u"ASPENPLUS320_GUIFORMS", ValueState::Ok, u"D:\\f"}}};
    EXPECT_EQ(ReleasesJson({sound, broken}),
              "{\r\n"
              "  \"problems\": true,\r\n"
              "  \"releases\": [\r\n"
              "    {\r\n"
              "      \"label\": \"7.2\",\r\n"
              "      \"code\": 240,\r\n"
              "      \"keyPath\": \"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS240\\\\Destinations\",\r\n"
              "      \"keyOpened\": true,\r\n"
              "      \"problems\": false,\r\n"
              "      \"values\": [\r\n"
              "        {\"name\": \"APRSYS240_ENGXEQ\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\engxeq\"},\r\n"
              "        {\"name\": \"APRSYS240_ENG\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\eng\"},\r\n"
              "        {\"name\": \"APRSYS240_GUI\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\gui\"},\r\n"
              "        {\"name\": \"ASPENPLUS240_GUIFORMS\", \"state\": \"ok\", \"path\": \"C:\\\\A\\\\forms\"}\r\n"
              "      ]\r\n"
              "    },\r\n"
              "    {\r\n"
              "      \"label\": \"8.\\\"6\\\"\",\r\n"
              "      \"code\": 320,\r\n"
              "      \"keyPath\": \"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS320\\\\Destinations\",\r\n"
              "      \"keyOpened\": true,\r\n"
              "      \"problems\": true,\r\n"
              "      \"values\": [\r\n"
              "        {\"name\": \"APRSYS320_ENGXEQ\", \"state\": \"not found\", \"path\": null},\r\n"
              "        {\"name\": \"APRSYS320_ENG\", \"state\": \"not a directory\", \"path\": \"\"},\r\n"
              "        {\"name\": \"APRSYS320_GUI\", \"state\": \"not a directory\", "
              "\"path\": \"D:\\\\Ingenier\\u00eda\"},\r\n"
              "        {\"name\": \"ASPENPLUS320_GUIFORMS\", \"state\": \"ok\", \"path\": \"D:\\\\f\"}\r\n"
              "      ]\r\n"
              "    }\r\n"
              "  ]\r\n"
              "}\r\n");
}

TEST(ReleasesJson, AKeyThatDidNotOpenIsAProblemAndCodesKeepTheirSign) {
    const ReleaseInspection missing{u"x", -42, u"K", false, {}};
    const std::string json = ReleasesJson({missing});
    EXPECT_NE(json.find("  \"problems\": true,\r\n"), std::string::npos);
    EXPECT_NE(json.find("      \"code\": -42,\r\n"), std::string::npos);
    EXPECT_NE(json.find("      \"keyOpened\": false,\r\n      \"problems\": true,\r\n"), std::string::npos);
    EXPECT_NE(json.find("      \"values\": [\r\n      ]\r\n"), std::string::npos);
}

TEST(ReleasesJson, NothingInspectedIsNoProblem) {
    EXPECT_EQ(ReleasesJson({}), "{\r\n  \"problems\": false,\r\n  \"releases\": [\r\n  ]\r\n}\r\n");
}
