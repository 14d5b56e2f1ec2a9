#include <gtest/gtest.h>

#include <set>

#include "case_name.h"
#include "fake_system_access.h"
#include "release_catalogue.h"
#include "release_check.h"
#include "sample_machine.h"
#include "utf8.h"

namespace {

const std::u16string kRoot = u"D:\\Sample Machine";

class SampleMachineTest : public testing::TestWithParam<CheckCase> {};

}  // namespace

TEST_P(SampleMachineTest, ReleaseAloneGivesItsBlock) {
    const CheckCase& release = GetParam();
    const FakeSystemAccess machine = FakeMachineFor(release, kRoot);
    EXPECT_EQ(ToUtf8(CheckRelease(release.label, release.code, machine)), ToUtf8(WithRoot(release.expected, kRoot)));
}

INSTANTIATE_TEST_SUITE_P(Releases, SampleMachineTest, testing::ValuesIn(SampleMachine()), CaseName<CheckCase>);

TEST(SampleMachine, HoldsEveryCataloguedReleaseInCatalogueOrder) {
    std::vector<std::pair<std::string, int>> catalogue;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        catalogue.emplace_back(ToUtf8(row->label), row->code);
    }
    std::vector<std::pair<std::string, int>> sample;
    for (const CheckCase& release : SampleMachine()) sample.emplace_back(ToUtf8(release.label), release.code);
    EXPECT_EQ(sample, catalogue);
}

// With all eight records on one machine, no release may borrow another's
// folders: every block must still read as it does alone.
TEST(SampleMachine, ReleasesDoNotInterfereOnOneMachine) {
    FakeSystemAccess machine;
    for (const CheckCase& release : SampleMachine()) PlaceCase(machine, release, kRoot);

    std::u16string checkAll;
    for (const CheckCase& release : SampleMachine()) {
        checkAll += CheckRelease(release.label, release.code, machine) + u"\r\n";
    }
    EXPECT_EQ(ToUtf8(checkAll), ToUtf8(ExpectedCheckAll(kRoot)));
    // Every block, the last one included, is followed by an empty line.
    const std::string all = ToUtf8(ExpectedCheckAll(kRoot));
    const std::string tail = "\r\n\r\nChecking Version 8.6\r\nNo problems found.\r\n\r\n";
    ASSERT_GT(all.size(), tail.size());
    EXPECT_EQ(all.substr(all.size() - tail.size()), tail);

    std::set<std::u16string> folders;
    for (const CheckCase& release : SampleMachine()) {
        for (const FixturePath& path : release.paths) {
            EXPECT_TRUE(folders.insert(path.relative).second) << ToUtf8(path.relative) << " is shared";
        }
    }
}

// The sample is meant to show sound and broken records side by side.
TEST(SampleMachine, ShowsSoundRecordsAndEveryKindOfProblemLine) {
    int sound = 0;
    bool keyLine = false, notFound = false, notADirectory = false, emptyPath = false, controlShown = false;
    for (const CheckCase& release : SampleMachine()) {
        const std::string block = ToUtf8(release.expected);
        sound += block.find("\r\nNo problems found.\r\n") != std::string::npos;
        keyLine |= block.find("Unable to open registry key") != std::string::npos;
        notFound |= block.find(" not found in registry") != std::string::npos && release.key32;
        notADirectory |= block.find(" Not a directory") != std::string::npos;
        emptyPath |= block.find(" =  Not a directory") != std::string::npos;
        controlShown |= block.find("\xEF\xBF\xBD") != std::string::npos;  // U+FFFD
    }
    EXPECT_EQ(sound, 2);
    EXPECT_TRUE(keyLine && notFound && notADirectory && emptyPath && controlShown);
}
