// tallisk-check over the whole machine: records of releases it does not
// know are named and leave the run not checked, --installed checks every
// record that is there in any form, and --release adds to the run's
// catalogue.
#include <gtest/gtest.h>

#include "run/command_line.h"
#include "console_runs.h"
#include "run/check_run.h"
#include "fake_console_host.h"
#include "fake_system_access.h"
#include "installed_record.h"
#include "release_catalogue.h"
#include "records/setup_records.h"
#include "utf8.h"

namespace {

// The number Windows gives REG_DWORD, used to store a number where a path text belongs.
constexpr std::uint32_t kRegDword = 4;

// A later release's broken record, as found on a 2026 fleet: one value
// stored as a number, one naming a share that is gone, two missing.
FakeSystemAccess LaterBrokenRecordOnly(RegView view = RegView::Bits32) {
    FakeSystemAccess machine;
    // The four bytes are the number 1, low byte first. The value exists, but its type makes the
    // report call it not found, the same words as for a missing one. Setting values is enough for
    // the record to be listed, as the tests below find it without adding its key.
    machine.SetValue(KeyPathFor(390), u"APRSYS390_ENGXEQ", kRegDword, {1, 0, 0, 0}, view);
    SetStringValue(machine, 390, u"APRSYS390_ENG", u"\\\\nohost\\share\\x", view);
    // The path must be the same text as the value above, or the error would not apply to it. 53 is
    // the Windows error for a network path that was not found.
    machine.SetAttributeError(u"\\\\nohost\\share\\x", 53);
    return machine;
}

// What a run leaves behind: both output streams as UTF-8 bytes, so they can be compared with plain
// literals, and the exit status.
struct Said {
    std::string out;
    std::string err;
    int status;
};

// Runs the command from its arguments to its output, as the program would, but against a fake
// machine and a new fake host. The arguments leave out the program name. The machine is const, so
// one can serve several runs in a test, and a usage error passes through here like any other
// command.
Said RunOn(const FakeSystemAccess& machine, const std::vector<std::u16string_view>& arguments) {
    const FakeConsoleHost host;
    const RunResult result = RunCommand(ParseCommandLine(arguments), machine, host);
    return {ToUtf8(result.out), ToUtf8(result.err), result.status};
}

// One line without the blank line that follows the whole group of such lines, so a test can join
// several and add that blank line once.
const std::string kUnknown390 =
    "Setup record ASPENPLUS390 (32-bit view) is of a release this tool does not know: not checked\r\n";

// The expected block for a release with nothing recorded, made by inspecting an empty machine. It
// comes from the report code itself, so these tests check which blocks appear and in what order,
// not their wording. It ends without the blank line that callers add between blocks.
std::string MissingBlock(const char* label, std::int32_t code) {
    // The label is widened one char to one unit, which is right for ASCII labels such as "7.3.2"
    // and for no others.
    return ToUtf8(FormatReport(InspectRelease(std::u16string(label, label + std::char_traits<char>::length(label)),
                                              code, FakeSystemAccess())));
}

}  // namespace

TEST(UnknownRecords, ALaterReleasesBrokenRecordAloneIsNeverOk) {
    const FakeSystemAccess machine = LaterBrokenRecordOnly();

    const Said text = RunOn(machine, {u"--installed"});
    // Nothing was checked and nothing failed, yet the run must not count as good: the status is
    // not checked, and the error stream names the record.
    EXPECT_EQ(text.out, "No known release is installed.\r\n\r\n" + kUnknown390 + "\r\n");
    EXPECT_EQ(text.status, kExitNotChecked);
    EXPECT_EQ(text.err,
              "tallisk-check: not checked: setup record ASPENPLUS390 (32-bit view) of a release this tool does not "
              "know\r\n");

    const Said json = RunOn(machine, {u"--installed", u"--json"});
    EXPECT_EQ(json.status, kExitNotChecked);
    // "problems" is false here although the verdict is "not checked", so a reader who looks at
    // that flag alone would take this machine for a sound one.
    EXPECT_NE(json.out.find("  \"verdict\": \"not checked\",\r\n  \"problems\": false,\r\n  \"releases\": [\r\n  ],\r\n"
                            "  \"recordList\": {\"state\": \"listed\"},\r\n"
                            "  \"unknownRecords\": [\r\n"
                            "    {\"code\": 390, \"view\": 32, \"keyPath\": "
                            "\"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS390\\\\Destinations\"}\r\n"
                            "  ]\r\n}\r\n"),
              std::string::npos)
        << json.out;

    const Said nagios = RunOn(machine, {u"--installed", u"--format", u"nagios"});
    // A single line ended by \n, unlike the CRLF of the other forms. In the figures after the bar
    // the fields are value, warning, critical and minimum: one unchecked record exceeds its
    // warning limit of 0, while problems=0 stays within its critical limit of 0.
    EXPECT_EQ(nagios.out,
              "TALLISK WARNING - not checked: setup record ASPENPLUS390 (32-bit view) of a release this tool does not "
              "know | problems=0;;0;0 checked=0;;;0 unchecked=1;0;;0\n");
    EXPECT_EQ(nagios.status, kNagiosWarning);

    // Without --installed every known release is a problem, and the record
    // is still named, after the dialog's blocks.
    const Said all = RunOn(machine, {});
    std::string blocks;
    // The table ends with a row whose code is CHECK_ALL, which is a marker and not a release. The
    // blocks are made from the same machine as the run, in table order.
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        blocks += ToUtf8(FormatReport(InspectRelease(row->label, row->code, machine))) + "\r\n";
    }
    EXPECT_EQ(all.out, blocks + kUnknown390 + "\r\n");
    // A problem outweighs a record left unchecked, so the status is the problem one while the
    // error text still reports both.
    EXPECT_EQ(all.status, kExitProblem);
    // Position 0 means the message begins with this text. The eight known releases count as
    // checked, and the unknown record does not.
    EXPECT_EQ(all.err.find("tallisk-check: problems found in 8 of 8 releases checked"), 0u) << all.err;
    EXPECT_NE(all.err.find("; not checked: setup record ASPENPLUS390 (32-bit view)"), std::string::npos) << all.err;
}

TEST(UnknownRecords, EachIsNamedWithItsViewOnlyWhenTheRunCoversTheWholeMachine) {
    FakeSystemAccess machine;
    AddSoundRecord(machine, 240);
    // A two-digit code is padded with a space in the key name, giving "ASPENPLUS 99".
    machine.AddKey(KeyPathFor(99), RegView::Bits64);
    // The same code in both views makes two records, and the report names them separately.
    machine.AddKey(KeyPathFor(390), RegView::Bits32);
    machine.AddKey(KeyPathFor(390), RegView::Bits64);
    machine.AddKey(KeyPathFor(320), RegView::Bits64);  // known: 8.6 in the wrong view, not unknown

    const Said text = RunOn(machine, {u"--installed"});
    // The unknown records are ordered by code and then by view: 99 in the 64-bit view comes before
    // 390 in the 32-bit one. The record of 8.6 leads to a check of that release, which fails with
    // the same block as a missing record, and that makes the status a problem.
    EXPECT_EQ(text.out,
              "Checking Version 7.2\r\nNo problems found.\r\n\r\n" + MissingBlock("8.6", 320) + "\r\n"
              "Setup record ASPENPLUS 99 (64-bit view) is of a release this tool does not know: not checked\r\n" +
                  kUnknown390 +
                  "Setup record ASPENPLUS390 (64-bit view) is of a release this tool does not know: not checked\r\n"
                  "\r\n");
    EXPECT_EQ(text.status, kExitProblem);

    const Said json = RunOn(machine, {u"--json", u"--installed"});
    // The fragment breaks off inside the second record, which is enough to prove the order and the
    // comma between the two.
    EXPECT_NE(json.out.find("  \"unknownRecords\": [\r\n"
                            "    {\"code\": 99, \"view\": 64, \"keyPath\": "
                            "\"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS 99\\\\Destinations\"},\r\n"
                            "    {\"code\": 390, \"view\": 32, "),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"code\": 390, \"view\": 64, "), std::string::npos);

    // A run that names releases reports those alone.
    for (const auto& arguments : {std::vector<std::u16string_view>{u"7.2"},
                                  std::vector<std::u16string_view>{u"--installed", u"7.2", u"--json"}}) {
        // 7.2 is sound, so the run succeeds even though 8.6 would fail and three records are
        // unknown. With a release named, --installed does not widen the run.
        const Said named = RunOn(machine, arguments);
        EXPECT_EQ(named.status, kExitNoProblem) << named.out;
        EXPECT_EQ(named.out.find("ASPENPLUS390"), std::string::npos) << named.out;
    }
    // The field stays in the report as an empty array, so its absence need not be handled.
    EXPECT_NE(RunOn(machine, {u"7.2", u"--json"}).out.find("  \"unknownRecords\": [\r\n  ]\r\n"), std::string::npos);
}

TEST(UnknownRecords, AListThatCannotBeReadLeavesTheRunNotChecked) {
    FakeSystemAccess machine;
    AddSoundRecord(machine, 240);
    // The listing fails in the 64-bit view alone, with 5, the Windows error for access denied. The
    // 32-bit view can still be listed, which is how the run finds 7.2.
    machine.SetOpenFailure(std::u16string(kProductsKeyPath), RegView::Bits64, 5);
    const Said text = RunOn(machine, {u"--installed"});
    EXPECT_EQ(text.out,
              "Checking Version 7.2\r\nNo problems found.\r\n\r\n"
              "The setup records below HKEY_LOCAL_MACHINE\\SOFTWARE\\AspenTech\\Setup\\Products (64-bit view) could "
              "not be listed (error 5): not checked\r\n\r\n");
    // The one release checked is sound, but records may exist that could not be seen, so the run
    // does not end as a success.
    EXPECT_EQ(text.status, kExitNotChecked);
    EXPECT_EQ(text.err,
              "tallisk-check: not checked: the list of setup records (64-bit view) could not be read (error 5)\r\n");
    // An unreadable list also tells its view, since the other view may have been read without
    // trouble.
    EXPECT_NE(RunOn(machine, {u"--installed", u"--json"})
                  .out.find("  \"recordList\": {\"state\": \"unreadable\", \"error\": 5, \"view\": 64},\r\n"),
              std::string::npos);
    EXPECT_EQ(RunOn(machine, {u"--installed", u"--format=nagios"}).status, kNagiosWarning);
    // Naming the release asks nothing of the list.
    EXPECT_EQ(RunOn(machine, {u"--installed", u"7.2"}).status, kExitNoProblem);
}

TEST(Installed, ChecksEveryRecordThatIsThereInAnyFormAndSaysWhereItIs) {
    FakeSystemAccess machine;
    AddSoundRecord(machine, 240);                                                        // 7.2 present
    // The product's key is there without the Destinations key below it, which the report calls
    // incomplete.
    machine.AddKey(std::u16string(kProductsKeyPath) + u"\\ASPENPLUS250");                // 7.3 incomplete
    machine.AddKey(KeyPathFor(260), RegView::Bits64);                                    // 7.3.2 64-bit only
    // The key is added as well as made to fail, so the record shows up in the list but cannot be
    // opened.
    machine.AddKey(KeyPathFor(300));
    machine.SetOpenFailure(KeyPathFor(300), RegView::Bits32, 5);                         // 8.4 unreadable

    const Said text = RunOn(machine, {u"--installed"});
    // The three faulty records give the same text as missing ones. Their differences are told by
    // the "record" field of the JSON, checked below.
    EXPECT_EQ(text.out, "Checking Version 7.2\r\nNo problems found.\r\n\r\n" + MissingBlock("7.3", 250) + "\r\n" +
                            MissingBlock("7.3.2", 260) + "\r\n" + MissingBlock("8.4", 300) + "\r\n");
    EXPECT_EQ(text.status, kExitProblem);
    EXPECT_EQ(text.err, "tallisk-check: problems found in 3 of 4 releases checked: 7.3, 7.3.2, 8.4\r\n");

    const std::string json = RunOn(machine, {u"--installed", u"--json"}).out;
    // Each fragment joins neighbouring fields, so a record state is tied to its own flags and not
    // to those of another release. The unreadable record also carries its error number.
    for (const char* expected : {
             "\"label\": \"7.2\",\r\n      \"code\": 240,\r\n      \"keyPath\": "
             "\"SOFTWARE\\\\AspenTech\\\\Setup\\\\Products\\\\ASPENPLUS240\\\\Destinations\",\r\n"
             "      \"keyOpened\": true,\r\n      \"installed\": true,\r\n      \"record\": \"present\",\r\n"
             "      \"problems\": false,",
             "\"keyOpened\": false,\r\n      \"installed\": false,\r\n      \"record\": \"incomplete\",\r\n"
             "      \"problems\": true,",
             "\"installed\": false,\r\n      \"record\": \"64-bit view only\",\r\n      \"problems\": true,",
             "\"installed\": false,\r\n      \"record\": \"unreadable\",\r\n      \"error\": 5,\r\n"
             "      \"problems\": true,",
         }) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
    }
    // --installed leaves out releases without any record, so none may be reported as absent.
    EXPECT_EQ(json.find("\"record\": \"absent\""), std::string::npos);
    // Without --installed the absent ones are checked too, and say so.
    EXPECT_NE(RunOn(machine, {u"--json"}).out.find("\"record\": \"absent\""), std::string::npos);
}

TEST(AddedRelease, IsCheckedAfterTheCatalogueAndItsRecordIsNoLongerUnknown) {
    const FakeSystemAccess machine = LaterBrokenRecordOnly();
    // Written out by hand, unlike the blocks from MissingBlock, so the wording is checked here
    // too. The value stored as a number reads as not found, like the two that were not set, and
    // the share that is gone reads as not a directory.
    const auto block390 = [](const std::string& label) {
        return "Checking Version " + label +
               "\r\n"
               "APRSYS390_ENGXEQ not found in registry\r\n"
               "APRSYS390_ENG = \\\\nohost\\share\\x Not a directory\r\n"
               "APRSYS390_GUI not found in registry\r\n"
               "ASPENPLUS390_GUIFORMS not found in registry\r\n";
    };

    // The label is shown as given, its V too.
    const Said installed = RunOn(machine, {u"--installed", u"--release", u"V12.1=390"});
    // The block is the whole output: once its code is defined, the record is no longer listed as
    // unknown.
    EXPECT_EQ(installed.out, block390("V12.1") + "\r\n");
    EXPECT_EQ(installed.status, kExitProblem);
    EXPECT_EQ(installed.err, "tallisk-check: problems found in 1 of 1 release checked: V12.1\r\n");

    // Named like any other, before or after it is defined; the one block alone.
    for (const auto& arguments : {std::vector<std::u16string_view>{u"--release=12.1=390", u"v12.1"},
                                  std::vector<std::u16string_view>{u"12.1", u"--release", u"12.1=390"}}) {
        // A run that names one release prints its block without the blank line that --installed
        // adds after it. The leading v may be present in the name and missing from the definition.
        EXPECT_EQ(RunOn(machine, arguments).out, block390("12.1"));
    }

    const Said json = RunOn(machine, {u"--release", u"12.1=390", u"--json", u"--installed"});
    EXPECT_NE(json.out.find("\"label\": \"12.1\",\r\n      \"code\": 390,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"unknownRecords\": [\r\n  ]"), std::string::npos) << json.out;

    // Every release: the catalogue's rows, then the added ones in the order given.
    const Said all = RunOn(machine, {u"--release", u"13=400", u"--release", u"12.1=390", u"--format", u"nagios"});
    // 13 stands before 12.1 because it was given first, although its code 400 is the higher one.
    // It has no record and counts 5 problems, while 12.1 counts 4, one for each of its values. In
    // the figures problems=10 counts releases, the eight known and the two added, not the single
    // problems.
    EXPECT_EQ(all.out.find("TALLISK CRITICAL - 2006.5: 5 problems"), 0u) << all.out;
    EXPECT_NE(all.out.find("8.6: 5 problems, 13: 5 problems, 12.1: 4 problems | problems=10;;0;0 checked=10;;;0 "
                           "unchecked=0;0;;0\n"),
              std::string::npos)
        << all.out;
}

TEST(AddedRelease, ParsesLabelEqualsCodeIntoTheRunsCatalogue) {
    // Covers the limits that are still accepted: labels of 16 characters, such as
    // "a_b-C.9012345678", and codes 1 and 99999. A leading zero is ignored, so 0390 is 390 and not
    // an octal number.
    const struct {
        std::vector<std::u16string_view> arguments;
        std::vector<std::pair<std::string, std::int32_t>> added;
    } cases[] = {
        {{u"--release", u"12.1=390"}, {{"12.1", 390}}},
        {{u"--release", u"V12.1=390"}, {{"V12.1", 390}}},
        {{u"--release=v14=1"}, {{"v14", 1}}},
        {{u"--release", u"a_b-C.9012345678=99999"}, {{"a_b-C.9012345678", 99999}}},
        {{u"--release", u"V123456789abcdef=400"}, {{"V123456789abcdef", 400}}},
        {{u"--release", u"VV=7"}, {{"VV", 7}}},
        {{u"--release", u"V=7"}, {{"V", 7}}},
        {{u"--release", u"x=0390"}, {{"x", 390}}},
        {{u"--release", u"13=400", u"--release", u"12.1=390"}, {{"13", 400}, {"12.1", 390}}},
    };
    for (const auto& c : cases) {
        const Command command = ParseCommandLine(c.arguments);
        // Ends the test on a parse error and shows its text, since the catalogue would say nothing
        // useful then.
        ASSERT_EQ(command.action, Action::Check) << ToUtf8(command.error);
        std::vector<std::pair<std::string, std::int32_t>> added;
        // The first eight entries are the known releases, so the added ones start at index 8. This
        // number has to grow with the table.
        for (std::size_t i = 8; i < command.catalogue.size(); ++i) {
            added.emplace_back(ToUtf8(command.catalogue[i].label), command.catalogue[i].code);
        }
        EXPECT_EQ(added, c.added) << ToUtf8(std::u16string(c.arguments.back()));
        // No release is named in these cases, so the run must take in the whole catalogue, added
        // entries included.
        EXPECT_EQ(command.releases.size(), command.catalogue.size());
    }
}

TEST(AddedRelease, AnythingElseIsAUsageErrorSayingWhich) {
    // The tail of the unknown-release message. Releases added on the command line are appended to
    // it.
    const std::string releases = "; releases are 2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6";
    // The argument is split at its first equals sign, so "12.1=390=1" has the code "390=1". A code
    // too large for 32 bits, such as 99999999999, is refused and does not wrap into the range.
    // Labels are compared without a leading V, and the message names the holder when its spelling
    // differs, as for "v8.6" against 8.6. Names are looked up after the options are read, so the
    // last list includes 12.1.
    const struct {
        std::vector<std::u16string_view> arguments;
        std::string error;
    } cases[] = {
        {{u"--release"}, "--release needs a value: LABEL=CODE"},
        {{u"--release", u"12.1"}, "--release \"12.1\" is not LABEL=CODE"},
        {{u"--release="}, "--release \"\" is not LABEL=CODE"},
        {{u"--release", u"=390"}, "--release label \"\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        {{u"--release", u"12 1=390"}, "--release label \"12 1\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        {{u"--release", u"12,1=390"}, "--release label \"12,1\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        {{u"--release", u" 12.1=390"}, "--release label \" 12.1\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        {{u"--release", u"12.\u00e9=390"}, "--release label \"12.\xC3\xA9\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        {{u"--release", u"0123456789abcdefg=390"},
         "--release label \"0123456789abcdefg\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        // The V counts as part of the label.
        {{u"--release", u"V0123456789abcdef=400"},
         "--release label \"V0123456789abcdef\" is not 1 to 16 of 0-9 A-Z a-z . _ -"},
        {{u"--release", u"12.1=39O"}, "--release code \"39O\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1="}, "--release code \"\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1=0"}, "--release code \"0\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1=100000"}, "--release code \"100000\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1=99999999999"}, "--release code \"99999999999\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1=-390"}, "--release code \"-390\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1=+390"}, "--release code \"+390\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1= 390"}, "--release code \" 390\" is not a whole number from 1 to 99999"},
        {{u"--release", u"12.1=390=1"}, "--release code \"390=1\" is not a whole number from 1 to 99999"},
        {{u"--release", u"8.6=999"}, "--release label \"8.6\" is taken already"},
        {{u"--release", u"v8.6=999"}, "--release label \"v8.6\" is taken already, by 8.6"},
        {{u"--release", u"12.1=320"}, "--release code \"320\" is taken already, by 8.6"},
        {{u"--release", u"12.1=390", u"--release", u"12.1=391"}, "--release label \"12.1\" is taken already"},
        {{u"--release", u"12.1=390", u"--release", u"13=390"}, "--release code \"390\" is taken already, by 12.1"},
        // Only a name that is no release is answered with the releases there are.
        {{u"12.1"}, "unknown release \"12.1\"" + releases},
        {{u"12.2", u"--release", u"12.1=390"}, "unknown release \"12.2\"" + releases + ", 12.1"},
    };
    for (const auto& c : cases) {
        const Command command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.action, Action::UsageError) << c.error;
        // The table holds the middle part of the message, and the program's name and the hint are
        // the same for every case.
        EXPECT_EQ(ToUtf8(command.error), "tallisk-check: " + c.error + "; see --help");
        const Said said = RunOn(FakeSystemAccess(), c.arguments);
        EXPECT_EQ(said.status, kExitUsage);
        // Standard output stays empty, so a script that reads the report does not take an error
        // text for one.
        EXPECT_EQ(said.out, "");
    }
    // A monitoring system is answered in its own terms.
    const Said nagios = RunOn(FakeSystemAccess(), {u"--format", u"nagios", u"--release", u"12.1"});
    // In this format the message goes to standard output, without the program's name or the hint,
    // and the status is the unknown one. The same mistake without --format ends with kExitUsage.
    EXPECT_EQ(nagios.out, "TALLISK UNKNOWN - --release \"12.1\" is not LABEL=CODE\n");
    EXPECT_EQ(nagios.status, kNagiosUnknown);
}
