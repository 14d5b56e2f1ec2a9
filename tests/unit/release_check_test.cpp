#include <gtest/gtest.h>

#include "case_name.h"
#include "check_cases.h"
#include "fake_system_access.h"
#include "release_check.h"
#include "utf8.h"

namespace {

const std::u16string kRoot = u"C:\\Fixture";

class CheckCaseTest : public testing::TestWithParam<CheckCase> {};

}  // namespace

TEST_P(CheckCaseTest, GivesTheExpectedBlock) {
    const CheckCase& c = GetParam();
    const FakeSystemAccess machine = FakeMachineFor(c, kRoot);
    EXPECT_EQ(ToUtf8(CheckRelease(c.label, c.code, machine)), ToUtf8(WithRoot(c.expected, kRoot)));
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckCaseTest, testing::ValuesIn(CheckCases()), CaseName<CheckCase>);

TEST(CheckRelease, WorkedExampleHasSixLinesWithoutARecordAndTwoWithASoundOne) {
    const auto lines = [](const std::u16string& block) {
        std::size_t count = 0;
        for (std::size_t at = block.find(u"\r\n"); at != std::u16string::npos; at = block.find(u"\r\n", at + 2)) ++count;
        return count;
    };
    FakeSystemAccess machine;
    EXPECT_EQ(lines(CheckRelease(u"7.2", 240, machine)), 6u);

    const std::u16string key = u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS240\\Destinations";
    for (const char16_t* name : {u"APRSYS240_ENGXEQ", u"APRSYS240_ENG", u"APRSYS240_GUI", u"ASPENPLUS240_GUIFORMS"}) {
        machine.SetValue(key, name, 1, {'D', 0, ':', 0, '\\', 0, 0, 0});
    }
    machine.SetAttributes(u"D:\\", 0x10 | 0x01);  // a read-only folder still counts
    EXPECT_EQ(ToUtf8(CheckRelease(u"7.2", 240, machine)), "Checking Version 7.2\r\nNo problems found.\r\n");
}

TEST(CheckRelease, AnotherCallIsBuiltAfreshWithTheSameFourTemplates) {
    FakeSystemAccess machine;
    const std::u16string first = CheckRelease(u"8.4", 300, machine);
    EXPECT_EQ(CheckRelease(u"8.4", 300, machine), first);
    EXPECT_EQ(ValueNameFormats().size(), 4u);
}

TEST(CheckRelease, UsesTheLabelAsGivenAndCodesOutsideTheCatalogue) {
    FakeSystemAccess machine;
    machine.AddKey(u"SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS 99\\Destinations");
    EXPECT_EQ(ToUtf8(CheckRelease(u"", 99, machine)),
              "Checking Version \r\n"
              "APRSYS 99_ENGXEQ not found in registry\r\n"
              "APRSYS 99_ENG not found in registry\r\n"
              "APRSYS 99_GUI not found in registry\r\n"
              "ASPENPLUS 99_GUIFORMS not found in registry\r\n");
}

TEST(InspectRelease, RecordsWhatTheReportIsMadeOf) {
    const CheckCase* mixed = nullptr;
    for (const CheckCase& c : CheckCases()) {
        if (std::string(c.name).find("every kind") != std::string::npos) mixed = &c;
    }
    ASSERT_NE(mixed, nullptr);
    const ReleaseInspection inspection = InspectRelease(mixed->label, mixed->code, FakeMachineFor(*mixed, kRoot));
    EXPECT_TRUE(inspection.keyOpened);
    EXPECT_TRUE(inspection.HasProblem());
    ASSERT_EQ(inspection.values.size(), 4u);
    const ValueState states[] = {ValueState::Ok, ValueState::NotFound, ValueState::NotADirectory, ValueState::NotFound};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(inspection.values[i].state, states[i]) << i;
    EXPECT_EQ(ToUtf8(inspection.values[0].path), "C:\\Fixture\\a");
    EXPECT_EQ(ToUtf8(inspection.values[2].path), "C:\\Fixture\\b");
    EXPECT_TRUE(inspection.values[3].path.empty());
}
