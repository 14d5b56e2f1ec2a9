// The monitoring line at its longest: agents keep 1,024 bytes of a plugin's
// output, so every line must fit in 1,023 bytes of UTF-8 with its line
// feed, its performance data whole and last.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "formats/nagios_line.h"
#include "formats/output_format.h"
#include "inspections.h"
#include "model/run_outcome.h"
#include "utf8.h"

namespace {

constexpr std::size_t kMostBytes = 1023;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Eight releases with 16-character labels (two-byte letters in them), every
// folder without an answer, one release broken when asked, and a hundred
// records of unknown releases.
RunOutcome Worst(bool withProblem) {
    RunOutcome outcome;
    for (int release = 0; release < 8; ++release) {
        const std::u16string label = u"R\u00e9lease-\u00e9-" + std::u16string(1, char16_t(u'A' + release)) + u"-1234";
        ReleaseInspection inspection{label, 200 + release, u"K", true, {}};
        for (int value = 0; value < 4; ++value) {
            inspection.values.push_back(
                Unanswered(u"APRSYS_VALUE_" + std::u16string(1, char16_t(u'0' + value)), u"\\\\s\\x", 8));
        }
        if (withProblem && release == 0) {
            inspection.values[0] =
                Value(u"APRSYS_VALUE_0", ValueState::NotADirectory, u"D:\\x", ValueDetail::Missing, kTypeString, 3);
        }
        outcome.inspections.push_back(inspection);
    }
    for (int record = 0; record < 100; ++record) outcome.unknownRecords.push_back({400 + record, 32, u"K"});
    outcome.recordListError = 1015;
    return outcome;
}

}  // namespace

TEST(NagiosOutput, TheLongestLineFitsWithItsPerformanceDataWholeAndSaysHowManyNamesItLeftOut) {
    for (const bool withProblem : {false, true}) {
        SCOPED_TRACE(withProblem ? "critical" : "warning");
        const RunOutcome outcome = Worst(withProblem);
        const std::size_t names = outcome.ValuesNotChecked() + outcome.unknownRecords.size() + 1 +
                                  (withProblem ? 1 : 0);
        Command command;
        const RunReport report{command, outcome, VerdictOf(outcome), u"WS-0042", {2026, 12, 16, 7, 0, 4}};
        const std::string line = ToUtf8(NagiosOutput(report));

        EXPECT_LE(line.size(), kMostBytes) << line;
        EXPECT_EQ(Count(line, "|"), 1u) << line;
        const std::string perfdata = withProblem ? " | problems=1;;0;0 checked=8;;;0 unchecked=132;0;;0\n"
                                                 : " | problems=0;;0;0 checked=8;;;0 unchecked=133;0;;0\n";
        ASSERT_GT(line.size(), perfdata.size());
        EXPECT_EQ(line.substr(line.size() - perfdata.size()), perfdata) << line;

        // The status text ends in "and N more", N the names it left out.
        const std::string status = line.substr(0, line.size() - perfdata.size());
        std::smatch more;
        ASSERT_TRUE(std::regex_search(status, more, std::regex(" and ([0-9]+) more\\)?$"))) << status;
        const std::size_t written = Count(status, "-1234: APRSYS_VALUE_") + Count(status, "setup record ASPENPLUS") +
                                    Count(status, "could not be read") + Count(status, ": 1 problem");
        EXPECT_GT(written, 10u) << status;
        EXPECT_EQ(written + std::stoul(more[1]), names) << status;
        // Nothing more would have fitted: the text was cut at the last name
        // that did.
        EXPECT_GT(line.size() + 40, kMostBytes) << line;
    }
}

TEST(NagiosOutput, AShortStatusTextIsLeftWhole) {
    RunOutcome outcome = Worst(false);
    outcome.inspections.resize(1);
    outcome.unknownRecords.resize(2);
    Command command;
    const RunReport report{command, outcome, VerdictOf(outcome), u"WS-0042", {2026, 12, 16, 7, 0, 4}};
    const std::string line = ToUtf8(NagiosOutput(report));
    EXPECT_EQ(line.find(" more"), std::string::npos) << line;
    EXPECT_NE(line.find("the list of setup records could not be read (error 1015) | "), std::string::npos) << line;
}

TEST(NagiosUnknown, ALongReasonIsCutOnAWholeCharacterWithDots) {
    // A file name of 1,000 characters, each three bytes in UTF-8.
    const std::u16string reason = u"could not write \"" + std::u16string(1000, u'\u20ac') + u"\": Access is denied.";
    const std::string line = ToUtf8(NagiosUnknown(reason));
    EXPECT_LE(line.size(), kMostBytes);
    EXPECT_GT(line.size(), kMostBytes - 3);
    EXPECT_EQ(line.substr(line.size() - 4), "...\n");
    EXPECT_EQ(line.rfind("TALLISK UNKNOWN - could not write \"\xE2\x82\xAC", 0), 0u);
    // Whole characters only: what comes before the dots is whole UTF-8.
    EXPECT_EQ(line.substr(line.size() - 7, 3), "\xE2\x82\xAC");

    EXPECT_EQ(ToUtf8(NagiosUnknown(u"a|b")), "TALLISK UNKNOWN - a/b\n");
}

TEST(NagiosUnknown, TheLineReachesExactlyTheLimitAndNoFurther) {
    // "TALLISK UNKNOWN - " is 18 bytes and the line feed 1: a reason of
    // 1,004 bytes gives a line of exactly 1,023 bytes, kept whole; one byte
    // more would make 1,024, so the reason is cut.
    const std::string whole = ToUtf8(NagiosUnknown(std::u16string(1004, u'a')));
    EXPECT_EQ(whole.size(), kMostBytes);
    EXPECT_EQ(whole, "TALLISK UNKNOWN - " + std::string(1004, 'a') + "\n");
    const std::string cut = ToUtf8(NagiosUnknown(std::u16string(1005, u'a')));
    EXPECT_EQ(cut, "TALLISK UNKNOWN - " + std::string(1001, 'a') + "...\n");
}

TEST(NagiosUnknown, ASurrogatePairAtTheCutIsKeptOrLeftOutWhole) {
    // 1,001 bytes of reason fit before the dots; the pair is 4 bytes of UTF-8.
    const struct {
        std::size_t before;  // ASCII letters before the pair
        bool kept;
    } cases[] = {{997, true}, {998, false}, {999, false}, {1000, false}};
    for (const auto& c : cases) {
        const std::u16string reason = std::u16string(c.before, u'a') + u"\U0001F600" + std::u16string(10, u'b');
        const std::string line = ToUtf8(NagiosUnknown(reason));
        const std::string expected = "TALLISK UNKNOWN - " + std::string(c.before, 'a') +
                                     (c.kept ? "\xF0\x9F\x98\x80" : "") + "...\n";
        EXPECT_EQ(line, expected) << c.before;
        EXPECT_LE(line.size(), kMostBytes) << c.before;
    }
}
