#include <gtest/gtest.h>

#include <climits>

#include "release_catalogue.h"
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
