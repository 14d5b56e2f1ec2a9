/*
 * Runs the console program inside the test process against in-memory machines and compares its
 * report, its line on standard error and its exit status with expected text. An argument list is
 * parsed into a command, the command runs against a fake machine, and the outcome comes back as a
 * result of UTF-16 strings or, one layer further out, as what a fake host had written to it. A
 * test that needs a machine builds its own before the run. Text, JSON and Nagios output are judged
 * over similar machines, and one test holds the text and JSON verdicts against each other.
 */
#include <gtest/gtest.h>

#include <new>

#include "run/command_line.h"
#include "console_runs.h"
#include "run/check_run.h"
#include "fake_console_host.h"
#include "fake_system_access.h"
#include "installed_record.h"
#include "release_check.h"
#include "report_text.h"
#include "utf8.h"
#include "run/tool_run.h"
#include "utf8.h"
#include "identity/version.h"

namespace {

// Parses and runs in one step, so a refused argument list comes back as a result like any other.
// The host ends with the call; a test that sets the clock or a write failure needs its own.
RunResult RunWith(const std::vector<std::u16string_view>& arguments, const SystemAccess& machine) {
    const FakeConsoleHost host;
    return RunCommand(ParseCommandLine(arguments), machine, host);
}

std::u16string Block(const char16_t* label, std::int32_t code, const SystemAccess& machine) {
    return CheckRelease(label, code, machine);
}

const std::u16string kSound72 = u"Checking Version 7.2\r\nNo problems found.\r\n";

}  // namespace

// Walks the borders between the encoded lengths: U+07FF is the last character of two bytes, U+0800
// the first of three, U+FFFF the last of three. A surrogate without its partner becomes EF BF BD,
// which is U+FFFD. In D83D D83D DE00 the first unit is replaced, while the second pairs with DE00
// and gives F0 9F 98 80, so a failed pairing must consume one unit, not two.
TEST(EncodeUtf8, EncodesPairsAndReplacesLoneSurrogates) {
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"Checking Version 7.2\r\n", "Checking Version 7.2\r\n"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {u"\u00e9", "\xC3\xA9"},
        {u"\u07ff\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\u7528", "\xE7\x94\xA8"},
        {u"\uffff", "\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string{u'x', char16_t(0xDE00)}, "x\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeUtf8(c.text), c.utf8) << ToUtf8(c.text);
}

TEST(ReportText, OneBlockStandsAloneAndAListSpacesEveryBlock) {
    const FakeSystemAccess machine = MachineWithSoundRecords({240});
    const ReleaseInspection sound = InspectRelease(u"7.2", 240, machine);
    const ReleaseInspection missing = InspectRelease(u"8.6", 320, machine);
    const std::u16string missingBlock = FormatReport(missing);

    EXPECT_EQ(ReportText({sound}, ReportLayout::SingleBlock), kSound72);
    // The layout decides the spacing, not the number of blocks: one block in a list still gets its
    // blank line, and an empty list gives no text at all.
    EXPECT_EQ(ReportText({sound}, ReportLayout::BlocksWithSpacing), kSound72 + u"\r\n");
    EXPECT_EQ(ReportText({sound, missing}, ReportLayout::BlocksWithSpacing),
              kSound72 + u"\r\n" + missingBlock + u"\r\n");
    EXPECT_EQ(ReportText({}, ReportLayout::BlocksWithSpacing), u"");
}

TEST(RunCommand, NoArgumentsGivesTheCheckAllText) {
    const FakeSystemAccess machine = MachineWithSoundRecords({240, 300});
    std::u16string expected;
    // The loop ends at the row whose code is CHECK_ALL. That row must stay last in the table, or
    // releases behind it would be left out of the expected text.
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        expected += Block(row->label, row->code, machine) + u"\r\n";
    }
    const RunResult result = RunWith({}, machine);
    EXPECT_EQ(ToUtf8(result.out), ToUtf8(expected));
    EXPECT_EQ(ToUtf8(result.err),
              "tallisk-check: problems found in 6 of 8 releases checked: 2006.5, 7.3, 7.3.2, 8.0, 8.2, 8.6\r\n");
    EXPECT_EQ(result.status, kExitProblem);
}

// Covers what a selection does to the layout. A release named twice is checked once and still
// stands alone, without a blank line after it. Two different releases make a list, and the report
// puts 7.2 before 8.6 whichever was typed first.
TEST(RunCommand, TextAndStatusFollowTheSelection) {
    const FakeSystemAccess machine = MachineWithSoundRecords({240, 250, 320});
    const std::u16string block84 = Block(u"8.4", 300, machine);
    const struct {
        std::vector<std::u16string_view> arguments;
        std::u16string out;
        ExitStatus status;
    } cases[] = {
        {{u"7.2"}, kSound72, kExitNoProblem},
        {{u"7.2", u"7.2"}, kSound72, kExitNoProblem},
        {{u"8.6", u"7.2"}, kSound72 + u"\r\nChecking Version 8.6\r\nNo problems found.\r\n\r\n", kExitNoProblem},
        {{u"7.3", u"7.2", u"8.6"},
         kSound72 + u"\r\nChecking Version 7.3\r\nNo problems found.\r\n\r\n"
                    u"Checking Version 8.6\r\nNo problems found.\r\n\r\n",
         kExitNoProblem},
        {{u"8.4"}, block84, kExitProblem},
        {{u"8.4", u"7.2"}, kSound72 + u"\r\n" + block84 + u"\r\n", kExitProblem},
    };
    for (const auto& c : cases) {
        const RunResult result = RunWith(c.arguments, machine);
        EXPECT_EQ(ToUtf8(result.out), ToUtf8(c.out)) << ToUtf8(std::u16string(c.arguments[0]));
        EXPECT_EQ(result.status, c.status) << ToUtf8(std::u16string(c.arguments[0]));
        // Only a problem is explained on standard error, naming the releases.
        EXPECT_EQ(result.err.empty(), c.status == kExitNoProblem) << ToUtf8(std::u16string(c.arguments[0]));
        // The search includes the colon, so 8.4 has to be the first release named. That holds in
        // both failing rows, because the 7.2 beside it is sound.
        if (c.status == kExitProblem) EXPECT_NE(result.err.find(u": 8.4"), std::u16string::npos);
    }
}

TEST(RunCommand, JsonAndTextGiveTheSameVerdict) {
    // A broken record of every kind for 2006.5, nothing for 8.6, sound 7.2.
    FakeSystemAccess machine = MachineWithSoundRecords({240});
    SetStringValue(machine, 210, u"APRSYS210_ENGXEQ", u"C:\\");
    SetStringValue(machine, 210, u"APRSYS210_GUI", u"Q:\\");
    machine.SetAttributes(u"C:\\", kDirectoryAttribute);

    const std::vector<std::vector<std::u16string_view>> selections = {
        {}, {u"7.2"}, {u"2006.5"}, {u"8.6"}, {u"7.2", u"2006.5"}, {u"7.2", u"8.6"}};
    for (const auto& selection : selections) {
        std::vector<std::u16string_view> json = selection;
        json.push_back(u"--json");
        const RunResult asText = RunWith(selection, machine);
        const RunResult asJson = RunWith(json, machine);
        // Reads the verdict off the report text. Finding the sound sentence is not enough, since
        // 7.2 prints it even when 2006.5 beside it has complaints, so each complaint phrase counts
        // as a problem as well.
        const bool textProblem = asText.out.find(u"No problems found.") == std::u16string::npos ||
                                 asText.out.find(u"not found in registry") != std::u16string::npos ||
                                 asText.out.find(u"Not a directory") != std::u16string::npos;
        EXPECT_EQ(asText.status, textProblem ? kExitProblem : kExitNoProblem);
        EXPECT_EQ(asJson.status, asText.status);
        const std::u16string verdict = asText.status == kExitProblem ? u"true" : u"false";
        EXPECT_NE(asJson.out.find(u",\r\n  \"problems\": " + verdict + u",\r\n  \"releases\""), std::u16string::npos)
            << ToUtf8(asJson.out);
    }

    const std::string json = ToUtf8(RunWith({u"2006.5", u"--json"}, machine).out);
    EXPECT_NE(json.find("{\"name\": \"APRSYS210_ENGXEQ\", \"state\": \"ok\", \"path\": \"C:\\\\\", \"detail\": null}"),
              std::string::npos);
    EXPECT_NE(json.find("{\"name\": \"APRSYS210_ENG\", \"state\": \"not found\", \"path\": null, "
                        "\"detail\": \"value missing\", \"error\": 2}"),
              std::string::npos);
    EXPECT_NE(json.find("{\"name\": \"APRSYS210_GUI\", \"state\": \"not a directory\", \"path\": \"Q:\\\\\", "
                        "\"detail\": \"missing\", \"error\": 2}"),
              std::string::npos);
}

TEST(RunCommand, HelpAndVersionGoToStandardOutputAndUsageErrorsOnlyToStandardError) {
    const FakeSystemAccess machine;
    const RunResult help = RunWith({u"--help"}, machine);
    EXPECT_EQ(help.out, HelpText());
    EXPECT_EQ(help.err, u"");
    EXPECT_EQ(help.status, kExitNoProblem);

    const RunResult version = RunWith({u"--version"}, machine);
    EXPECT_EQ(version.out, VersionText());
    EXPECT_EQ(version.status, kExitNoProblem);

    // The first list spells out its type because nested braces have none of their own; the element
    // type of the whole range is deduced from it.
    for (const std::vector<std::u16string_view>& arguments :
         {std::vector<std::u16string_view>{u"7.2", u"9.9"}, {u"--json", u"--bogus"}, {u"8.6", u"--help"}}) {
        const Command command = ParseCommandLine(arguments);
        const RunResult result = RunCommand(command, machine, FakeConsoleHost());
        EXPECT_EQ(result.out, u"");
        EXPECT_EQ(result.err, command.error + u"\r\n");
        EXPECT_EQ(result.status, kExitUsage);
    }
}

namespace {

// Releases 7.3 and 8.6 installed, 7.3 sound and 8.6 with its GUI folder
// gone; nothing else installed.
FakeSystemAccess MachineWithTwoInstalled() {
    FakeSystemAccess machine = MachineWithSoundRecords({250, 320});
    // C:\G is given no attributes, so the GUI value is the one broken line of 8.6; the expected
    // block below lists that value and passes over the sound ones.
    SetStringValue(machine, 320, u"APRSYS320_GUI", u"C:\\G");
    machine.SetAttributes(u"C:\\R320", kDirectoryAttribute);
    return machine;
}

const std::u16string kSound73 = u"Checking Version 7.3\r\nNo problems found.\r\n";
const std::u16string kBroken86 = u"Checking Version 8.6\r\nAPRSYS320_GUI = C:\\G Not a directory\r\n";

}  // namespace

TEST(RunCommand, InstalledChecksOnlyTheReleasesWhoseKeyOpens) {
    const FakeSystemAccess twoInstalled = MachineWithTwoInstalled();
    const FakeSystemAccess soundOnly = MachineWithSoundRecords({250});
    const FakeSystemAccess none;
    // The layout follows what was asked, not what was found. Naming 8.6 and 7.2 with one of them
    // installed still gives list spacing, and so does a bare --installed that finds a single
    // release, while naming 7.3 alone gives the plain block. Finding nothing installed is no
    // problem and exits with kExitNoProblem.
    const struct {
        const char* what;
        const SystemAccess& machine;
        std::vector<std::u16string_view> arguments;
        std::u16string out;
        ExitStatus status;
    } cases[] = {
        {"two installed", twoInstalled, {u"--installed"}, kSound73 + u"\r\n" + kBroken86 + u"\r\n", kExitProblem},
        {"the sound one", soundOnly, {u"--installed"}, kSound73 + u"\r\n", kExitNoProblem},
        {"named, one installed", twoInstalled, {u"--installed", u"8.6", u"7.2"}, kBroken86 + u"\r\n", kExitProblem},
        {"named alone", twoInstalled, {u"v7.3", u"--installed"}, kSound73, kExitNoProblem},
        {"none installed", none, {u"--installed"}, u"No known release is installed.\r\n", kExitNoProblem},
        {"none of the named", twoInstalled, {u"--installed", u"7.2", u"8.0"},
         u"None of the named releases is installed.\r\n", kExitNoProblem},
    };
    for (const auto& c : cases) {
        const RunResult result = RunWith(c.arguments, c.machine);
        EXPECT_EQ(ToUtf8(result.out), ToUtf8(c.out)) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.err.empty(), c.status == kExitNoProblem) << c.what;
    }
}

TEST(RunCommand, InstalledCombinesWithJson) {
    const std::string some = ToUtf8(RunWith({u"--installed", u"--json"}, MachineWithTwoInstalled()).out);
    std::vector<std::string> labels;
    // The pattern is ten characters long, so at + 10 is the first character of the label and the
    // next quote ends it. For 7.3 that quote is at at + 13, which makes the length 3. Going on
    // from at + 1 keeps the search from finding the same place again.
    for (std::size_t at = some.find("\"label\": \""); at != std::string::npos; at = some.find("\"label\": \"", at + 1)) {
        labels.push_back(some.substr(at + 10, some.find('"', at + 10) - at - 10));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"7.3", "8.6"}));
    EXPECT_EQ(some.find("\"installed\": false"), std::string::npos);

    const RunResult none = RunWith({u"--json", u"--installed"}, FakeSystemAccess());
    // With nothing installed the arrays stay in the output, empty, with their brackets on separate
    // lines. The list of records still reads as listed, because this run names no release.
    EXPECT_NE(ToUtf8(none.out).find("  \"problems\": false,\r\n  \"releases\": [\r\n  ],\r\n"
                                       "  \"recordList\": {\"state\": \"listed\"},\r\n"
                                       "  \"unknownRecords\": [\r\n  ]\r\n}\r\n"), std::string::npos);
    EXPECT_EQ(none.status, kExitNoProblem);
    EXPECT_EQ(none.err, u"");
}

TEST(RunCommand, NagiosGivesOneStatusLineWithItsExitStatus) {
    const FakeSystemAccess twoInstalled = MachineWithTwoInstalled();
    const FakeSystemAccess soundOnly = MachineWithSoundRecords({250});
    const FakeSystemAccess threeSound = MachineWithSoundRecords({240, 250, 320});
    const FakeSystemAccess none;
    // The part after the bar is performance data in the form value;warning;critical;minimum. The
    // problems figure counts releases, not values: in the second row seven releases have trouble,
    // so it is 7, though 2006.5 alone has five problems. Naming one release as 7.3 and V7.3 still
    // gives checked=1.
    const struct {
        const char* what;
        const SystemAccess& machine;
        std::vector<std::u16string_view> arguments;
        // The line ends in a bare LF, unlike the CR LF of the text report. A bar typed by the user
        // becomes a slash in the message, since a bar starts the performance data and what follows
        // would be read as a measurement.
        const char* line;
        ExitStatus status;
    } cases[] = {
        {"installed, one broken", twoInstalled, {u"--format", u"nagios", u"--installed"},
         "TALLISK CRITICAL - 8.6: 1 problem | problems=1;;0;0 checked=2;;;0 unchecked=0;0;;0\n", kNagiosCritical},
        {"all, most missing", twoInstalled, {u"--format=nagios"},
         "TALLISK CRITICAL - 2006.5: 5 problems, 7.2: 5 problems, 7.3.2: 5 problems, 8.0: 5 problems, "
         "8.2: 5 problems, 8.4: 5 problems, 8.6: 1 problem | problems=7;;0;0 checked=8;;;0 unchecked=0;0;;0\n",
         kNagiosCritical},
        {"installed and sound", soundOnly, {u"--installed", u"--format", u"nagios"},
         "TALLISK OK - 1 release checked, no problem found | problems=0;;0;0 checked=1;;;0 unchecked=0;0;;0\n", kNagiosOk},
        {"named and sound", twoInstalled, {u"--format", u"nagios", u"7.3", u"V7.3"},
         "TALLISK OK - 1 release checked, no problem found | problems=0;;0;0 checked=1;;;0 unchecked=0;0;;0\n", kNagiosOk},
        {"several sound", threeSound, {u"--format", u"nagios", u"7.3", u"8.6", u"7.2"},
         "TALLISK OK - 3 releases checked, no problem found | problems=0;;0;0 checked=3;;;0 unchecked=0;0;;0\n", kNagiosOk},
        {"nothing installed", none, {u"--installed", u"--format", u"nagios"},
         "TALLISK OK - no known release is installed | problems=0;;0;0 checked=0;;;0 unchecked=0;0;;0\n", kNagiosOk},
        {"named, not installed", twoInstalled, {u"--installed", u"--format", u"nagios", u"8.4"},
         "TALLISK OK - none of the named releases is installed | problems=0;;0;0 checked=0;;;0 unchecked=0;0;;0\n", kNagiosOk},
        {"usage error", none, {u"--format", u"nagios", u"9.9"},
         "TALLISK UNKNOWN - unknown release \"9.9\"\n", kNagiosUnknown},
        {"a bar in the argument", none, {u"--format", u"nagios", u"a|b=1;;"},
         "TALLISK UNKNOWN - unknown release \"a/b=1;;\"\n", kNagiosUnknown},
        {"a stray argument", none, {u"--help", u"--format=nagios"},
         "TALLISK UNKNOWN - stray argument \"--format=nagios\" beside --help\n", kNagiosUnknown},
    };
    for (const auto& c : cases) {
        const RunResult result = RunWith(c.arguments, c.machine);
        EXPECT_EQ(ToUtf8(result.out), c.line) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_EQ(result.err.empty(), c.status == kNagiosOk) << c.what;
    }
}

TEST(RunCommand, JsonTellsTheToolTheComputerAndTheTimeFromTheHost) {
    FakeConsoleHost host;
    // The fields come out unchanged with a Z behind them, so the host has to supply UTC.
    host.now = {2027, 1, 2, 3, 4, 5};
    const std::string json =
        ToUtf8(RunCommand(ParseCommandLine({u"--json", u"--timeout", u"5", u"7.2"}), FakeSystemAccess(), host).out);
    EXPECT_EQ(json.substr(0, json.find("  \"problems\"")),
              "{\r\n"
              "  \"schema\": 5,\r\n"
              "  \"tool\": {\"name\": \"tallisk-check\", \"version\": \"" TALLISK_CHECK_VERSION_TEXT "\"},\r\n"
              "  \"computer\": \"WS-0042\",\r\n"
              "  \"checkedAt\": \"2027-01-02T03:04:05Z\",\r\n"
              "  \"timeoutSeconds\": 5,\r\n"
              "  \"verdict\": \"problem\",\r\n");
    // A run that names its releases does not read the list of records.
    EXPECT_NE(json.find("  \"recordList\": {\"state\": \"not read\"},\r\n"), std::string::npos) << json;

    host.computer.reset();
    const std::string unnamed = ToUtf8(RunCommand(ParseCommandLine({u"--json"}), FakeSystemAccess(), host).out);
    EXPECT_NE(unnamed.find("  \"computer\": null,\r\n"), std::string::npos);
}

// The year has at least four digits: 601 is padded to 0601, and 30827 is written out in full
// instead of being cut. The other fields have two digits, so hour 4 gives 04.
TEST(Iso8601, IsUtcToTheSecondWithFixedWidths) {
    EXPECT_EQ(ToUtf8(Iso8601({2026, 12, 16, 4, 5, 6})), "2026-12-16T04:05:06Z");
    EXPECT_EQ(ToUtf8(Iso8601({1999, 1, 1, 0, 0, 0})), "1999-01-01T00:00:00Z");
    EXPECT_EQ(ToUtf8(Iso8601({30827, 12, 31, 23, 59, 59})), "30827-12-31T23:59:59Z");
    EXPECT_EQ(ToUtf8(Iso8601({601, 1, 1, 0, 0, 0})), "0601-01-01T00:00:00Z");
}

namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun RunToolWith(const std::vector<std::u16string_view>& arguments, const SystemAccess& machine,
                    FakeConsoleHost host = FakeConsoleHost()) {
    // The host is taken by value, so this run writes into its own copy. A test can prepare one
    // failing host and pass it on without finding this run's output in it afterwards.
    const int status = RunTool(arguments, machine, host);
    return {status, ToUtf8(host.out), ToUtf8(host.err)};
}

// One line: the program's name, some text, CR LF, and no other line break.
bool IsOneExplainingLine(const std::string& err) {
    // The prefix has 15 characters and the CR LF two, so more than 17 leaves at least one
    // character of text. The first break must sit at size() - 2, which rules out any break earlier
    // in the line.
    return err.rfind("tallisk-check: ", 0) == 0 && err.size() > 17 && err.find_first_of("\r\n") == err.size() - 2 &&
           err.substr(err.size() - 2) == "\r\n";
}

}  // namespace

TEST(RunTool, EveryStatusButZeroExplainsItselfInOneLine) {
    const FakeSystemAccess machine = MachineWithTwoInstalled();
    // The cases hold views, so this string needs a name that outlives the loop. At 10002
    // characters it is far over the 300 bytes allowed to an error line below, so the message has
    // to shorten what it quotes.
    const std::u16string longArgument = u"--" + std::u16string(10000, u'x');
    const struct {
        std::vector<std::u16string_view> arguments;
        int status;
    } cases[] = {
        {{u"7.3"}, 0},
        {{u"--installed"}, 1},
        {{u"--json"}, 1},
        {{u"9.9"}, 2},
        {{longArgument}, 2},
        {{u"--format", u"nagios", u"7.3"}, 0},
        {{u"--format", u"nagios"}, 2},
        {{u"--format", u"nagios", u"--bogus"}, 3},
        {{u"--help"}, 0},
        {{u"--version"}, 0},
    };
    for (const auto& c : cases) {
        const std::string shown = ToUtf8(std::u16string(c.arguments[0]).substr(0, 20));
        const ToolRun run = RunToolWith(c.arguments, machine);
        EXPECT_EQ(run.status, c.status) << shown;
        if (c.status == 0) {
            EXPECT_EQ(run.err, "") << shown;
        } else {
            EXPECT_TRUE(IsOneExplainingLine(run.err)) << shown << ": " << run.err;
            EXPECT_LT(run.err.size(), 300u) << shown;
        }
    }
}

TEST(RunTool, AReportThatCouldNotBeWrittenExits3WithTheSystemsReason) {
    const FakeSystemAccess machine = MachineWithTwoInstalled();
    for (const std::vector<std::u16string_view>& arguments :
         {std::vector<std::u16string_view>{}, {u"7.3"}, {u"--json"}, {u"--format", u"nagios"}, {u"--help"}}) {
        FakeConsoleHost full;
        // The write failure outranks the finding of the run: a broken machine, a sound release,
        // the help text and the Nagios form end alike in kExitFailure, with nothing written to
        // standard output.
        full.outputFailure = FakeConsoleHost::kDiskFull;
        const ToolRun run = RunToolWith(arguments, machine, full);
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "tallisk-check: could not write to standard output: There is not enough space on the disk. "
                  "(error 112)\r\n");
    }

    // No message from the system: the code alone.
    FakeConsoleHost closed;
    closed.outputFailure = 6;
    EXPECT_EQ(RunToolWith({u"7.3"}, machine, closed).err, "tallisk-check: could not write to standard output (error 6)\r\n");
}

TEST(RunTool, AMissingStandardErrorChangesNoStatus) {
    const FakeSystemAccess machine = MachineWithTwoInstalled();
    const struct {
        std::vector<std::u16string_view> arguments;
        std::uint32_t outputFailure;
        int status;
    } cases[] = {
        {{u"7.3"}, 0, kExitNoProblem},
        {{u"8.6"}, 0, kExitProblem},
        {{u"9.9"}, 0, kExitUsage},
        {{u"8.6"}, FakeConsoleHost::kDiskFull, kExitFailure},
        {{u"--format", u"nagios"}, 0, kNagiosCritical},
    };
    for (const auto& c : cases) {
        FakeConsoleHost host;
        // Standard error fails in every row, and the status is the one the run would have had
        // anyway. Where standard output fails too, that failure decides and gives kExitFailure.
        host.errorFailure = 6;
        host.outputFailure = c.outputFailure;
        const ToolRun run = RunToolWith(c.arguments, machine, host);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
    }
}

TEST(RunTool, WritesTheReportAndThenItsExplanation) {
    const ToolRun run = RunToolWith({u"8.6"}, MachineWithTwoInstalled());
    EXPECT_EQ(run.status, kExitProblem);
    EXPECT_EQ(run.out, ToUtf8(kBroken86));
    EXPECT_EQ(run.err, "tallisk-check: problems found in 1 of 1 release checked: 8.6\r\n");
}

namespace {

// A machine whose every registry read runs out of memory.
class ExhaustedMachine final : public SystemAccess {
public:
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string&) const override { throw std::bad_alloc(); }
    AttributeQuery FileAttributes(const std::u16string&) const override { throw std::bad_alloc(); }
    bool Has64BitView() const override { return false; }
    KeyOpening OpenKeyInView(const std::u16string&, RegView) const override { throw std::bad_alloc(); }
    SubkeyListing ListSubkeys(const std::u16string&, RegView) const override { throw std::bad_alloc(); }
};

}  // namespace

TEST(RunTool, RunningOutOfMemoryExits3SayingSoAndNagiosHearsUnknown) {
    const ExhaustedMachine machine;
    const ToolRun text = RunToolWith({u"--installed"}, machine);
    EXPECT_EQ(text.status, kExitFailure);
    // A failed run leaves no part of a report behind. The Nagios form differs: a monitor reads
    // standard output, so the reason is given there as well as on standard error.
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "tallisk-check: out of memory\r\n");

    const ToolRun nagios = RunToolWith({u"--format", u"nagios"}, machine);
    EXPECT_EQ(nagios.status, kNagiosUnknown);
    EXPECT_EQ(nagios.out, "TALLISK UNKNOWN - out of memory\n");
    EXPECT_EQ(nagios.err, "tallisk-check: out of memory\r\n");

    // Even when saying so runs out of memory too, the run ends with its
    // status rather than escaping the failure path.
    FakeConsoleHost starved;
    starved.errorWriteRunsOutOfMemory = true;
    const ToolRun silent = RunToolWith({u"--format", u"nagios"}, machine, starved);
    EXPECT_EQ(silent.status, kNagiosUnknown);
    EXPECT_EQ(silent.out, "TALLISK UNKNOWN - out of memory\n");
}
