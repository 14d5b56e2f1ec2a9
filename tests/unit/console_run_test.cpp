#include <gtest/gtest.h>

#include "check_run.h"
#include "fake_system_access.h"
#include "release_check.h"
#include "report_text.h"
#include "utf8.h"

namespace {

// Gives release `code` a record whose four folders exist under C:\R<code>.
void AddSoundRecord(FakeSystemAccess& machine, std::int32_t code) {
    const std::u16string folder = u"C:\\R" + FormatWithCode(u"%3d", code);
    for (const std::u16string& format : ValueNameFormats()) {
        std::vector<std::uint8_t> bytes;
        for (const char16_t unit : folder + u'\0') {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        machine.SetValue(KeyPathFor(code), FormatWithCode(format, code), kTypeString, bytes);
    }
    machine.SetAttributes(folder, kDirectoryAttribute);
}

FakeSystemAccess MachineWithSound(std::initializer_list<std::int32_t> codes) {
    FakeSystemAccess machine;
    for (const std::int32_t code : codes) AddSoundRecord(machine, code);
    return machine;
}

RunResult RunWith(const std::vector<std::u16string_view>& arguments, const SystemAccess& machine) {
    return RunCommand(ParseCommandLine(arguments), machine);
}

std::u16string Block(const char16_t* label, std::int32_t code, const SystemAccess& machine) {
    return CheckRelease(label, code, machine);
}

const std::u16string kSound72 = u"Checking Version 7.2\r\nNo problems found.\r\n";

}  // namespace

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
    const FakeSystemAccess machine = MachineWithSound({240});
    const ReleaseInspection sound = InspectRelease(u"7.2", 240, machine);
    const ReleaseInspection missing = InspectRelease(u"8.6", 320, machine);
    const std::u16string missingBlock = FormatReport(missing);

    EXPECT_EQ(ReportText({sound}, ReportLayout::SingleBlock), kSound72);
    EXPECT_EQ(ReportText({sound}, ReportLayout::BlocksWithSpacing), kSound72 + u"\r\n");
    EXPECT_EQ(ReportText({sound, missing}, ReportLayout::BlocksWithSpacing),
              kSound72 + u"\r\n" + missingBlock + u"\r\n");
    EXPECT_EQ(ReportText({}, ReportLayout::BlocksWithSpacing), u"");
}

TEST(RunCommand, NoArgumentsGivesTheCheckAllText) {
    const FakeSystemAccess machine = MachineWithSound({240, 300});
    std::u16string expected;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        expected += Block(row->label, row->code, machine) + u"\r\n";
    }
    const RunResult result = RunWith({}, machine);
    EXPECT_EQ(ToUtf8(result.out), ToUtf8(expected));
    EXPECT_EQ(result.err, u"");
    EXPECT_EQ(result.status, kExitProblem);
}

TEST(RunCommand, TextAndStatusFollowTheSelection) {
    const FakeSystemAccess machine = MachineWithSound({240, 250, 320});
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
        EXPECT_EQ(result.err, u"");
    }
}

TEST(RunCommand, JsonAndTextGiveTheSameVerdict) {
    // A broken record of every kind for 2006.5, nothing for 8.6, sound 7.2.
    FakeSystemAccess machine = MachineWithSound({240});
    const std::u16string key210 = KeyPathFor(210);
    machine.SetValue(key210, u"APRSYS210_ENGXEQ", kTypeString, {'C', 0, ':', 0, '\\', 0, 0, 0});
    machine.SetValue(key210, u"APRSYS210_GUI", kTypeString, {'Q', 0, ':', 0, '\\', 0, 0, 0});
    machine.SetAttributes(u"C:\\", kDirectoryAttribute);

    const std::vector<std::vector<std::u16string_view>> selections = {
        {}, {u"7.2"}, {u"2006.5"}, {u"8.6"}, {u"7.2", u"2006.5"}, {u"7.2", u"8.6"}};
    for (const auto& selection : selections) {
        std::vector<std::u16string_view> json = selection;
        json.push_back(u"--json");
        const RunResult asText = RunWith(selection, machine);
        const RunResult asJson = RunWith(json, machine);
        const bool textProblem = asText.out.find(u"No problems found.") == std::u16string::npos ||
                                 asText.out.find(u"not found in registry") != std::u16string::npos ||
                                 asText.out.find(u"Not a directory") != std::u16string::npos;
        EXPECT_EQ(asText.status, textProblem ? kExitProblem : kExitNoProblem);
        EXPECT_EQ(asJson.status, asText.status);
        const std::u16string verdict = asText.status == kExitProblem ? u"true" : u"false";
        EXPECT_EQ(asJson.out.rfind(u"{\r\n  \"problems\": " + verdict + u",\r\n", 0), 0u) << ToUtf8(asJson.out);
    }

    const std::string json = ToUtf8(RunWith({u"2006.5", u"--json"}, machine).out);
    EXPECT_NE(json.find("{\"name\": \"APRSYS210_ENGXEQ\", \"state\": \"ok\", \"path\": \"C:\\\\\"}"), std::string::npos);
    EXPECT_NE(json.find("{\"name\": \"APRSYS210_ENG\", \"state\": \"not found\", \"path\": null}"), std::string::npos);
    EXPECT_NE(json.find("{\"name\": \"APRSYS210_GUI\", \"state\": \"not a directory\", \"path\": \"Q:\\\\\"}"),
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

    for (const std::vector<std::u16string_view>& arguments :
         {std::vector<std::u16string_view>{u"7.2", u"9.9"}, {u"--json", u"--bogus"}, {u"8.6", u"--help"}}) {
        const Command command = ParseCommandLine(arguments);
        const RunResult result = RunCommand(command, machine);
        EXPECT_EQ(result.out, u"");
        EXPECT_EQ(result.err, command.error + u"\r\n");
        EXPECT_EQ(result.status, kExitUsage);
    }
}
