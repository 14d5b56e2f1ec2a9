#include <gtest/gtest.h>

#include <climits>

#include "release_catalogue.h"
#include "text/joined_text.h"
#include "utf8.h"

TEST(ReleaseTable, ListsEightReleasesInOrderBeforeTheEndMarker) {
    std::vector<std::pair<std::string, int>> rows;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        rows.emplace_back(ToUtf8(row->label), row->code);
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"2006.5", 210}, {"7.2", 240}, {"7.3", 250}, {"7.3.2", 260},
        {"8.0", 270},    {"8.2", 280}, {"8.4", 300}, {"8.6", 320}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(ReleaseTable[8].label, nullptr);
    EXPECT_EQ(std::size(ReleaseTable), 9u);
}

TEST(FormatWithCode, PadsToThreeCharactersAndNeverTruncates) {
    const struct {
        std::int32_t code;
        const char* expected;
    } cases[] = {
        {260, "ASPENPLUS260_GUIFORMS"},
        {99, "ASPENPLUS 99_GUIFORMS"},
        {5, "ASPENPLUS  5_GUIFORMS"},
        {0, "ASPENPLUS  0_GUIFORMS"},
        {-1, "ASPENPLUS -1_GUIFORMS"},
        {-42, "ASPENPLUS-42_GUIFORMS"},
        {1234, "ASPENPLUS1234_GUIFORMS"},
        {INT_MAX, "ASPENPLUS2147483647_GUIFORMS"},
        {INT_MIN, "ASPENPLUS-2147483648_GUIFORMS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(FormatWithCode(u"ASPENPLUS%3d_GUIFORMS", c.code)), c.expected) << c.code;
    }
}

TEST(FormatWithCode, GivesTheKeyPathAndValueNamesOfARelease) {
    EXPECT_EQ(ToUtf8(KeyPathFor(260)), "SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS260\\Destinations");
    std::vector<std::string> names;
    for (const char16_t* format : kValueNameTemplates) names.push_back(ToUtf8(FormatWithCode(format, 260)));
    EXPECT_EQ(names, (std::vector<std::string>{"APRSYS260_ENGXEQ", "APRSYS260_ENG", "APRSYS260_GUI",
                                               "ASPENPLUS260_GUIFORMS"}));
}

TEST(DecimalText, WritesEveryWidthAndBothEndsOfTheRange) {
    // Across the 16- and 32-bit boundaries the digits are worked out in.
    const struct {
        long long value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {-1, "-1"},
        {65535, "65535"},
        {65536, "65536"},
        {4294967295LL, "4294967295"},
        {4294967296LL, "4294967296"},
        {-11644473600LL, "-11644473600"},
        {LLONG_MAX, "9223372036854775807"},
        {LLONG_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToUtf8(DecimalText(c.value)), c.text) << c.value;
}

TEST(DecimalText, PadsWithZerosToTheDigitsAskedFor) {
    std::u16string text = u"T";
    text.append(DecimalText(5, 2));
    text.append(DecimalText(0, 2));
    text.append(DecimalText(2026, 4));
    text.append(DecimalText(12345, 2));
    EXPECT_EQ(ToUtf8(text), "T0500202612345");
}

TEST(CountedText, NamesOneInTheSingularAndAnyOtherCountInThePlural) {
    EXPECT_EQ(ToUtf8(CountedText(1, u"problem", u"problems")), "1 problem");
    EXPECT_EQ(ToUtf8(CountedText(0, u"problem", u"problems")), "0 problems");
    EXPECT_EQ(ToUtf8(CountedText(12, u"folder query", u"folder queries")), "12 folder queries");
}
