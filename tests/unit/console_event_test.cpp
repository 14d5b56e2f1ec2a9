// --event-log: the run's verdict as one event, through the scripted event
// log; the event's ID, type and whole strings, their cut to the Event Log's
// limits, and every failure to report it, none of which changes what the
// run writes or its status.
#include <gtest/gtest.h>

#include "console_runs.h"
#include "fake_console_host.h"
#include "fake_system_access.h"
#include "formats/run_event.h"
#include "host/output_file.h"
#include "installed_record.h"
#include "records/setup_records.h"
#include "text/utf8.h"
#include "text/whole_lines.h"
#include "utf8.h"

namespace {

// 7.3 sound, 8.6 with its GUI folder gone.
FakeSystemAccess TwoInstalled() {
    FakeSystemAccess machine = MachineWithSoundRecords({250, 320});
    // The GUI value points to a folder that gets no attributes here, while C:\R320 is set up as a
    // directory. That leaves exactly one thing wrong with 8.6, the count that the expected
    // summaries state.
    SetStringValue(machine, 320, u"APRSYS320_GUI", u"C:\\G");
    machine.SetAttributes(u"C:\\R320", kDirectoryAttribute);
    return machine;
}

// 7.3 sound, and the record of a release this tool does not know.
FakeSystemAccess WithUnknownRecord() {
    FakeSystemAccess machine = MachineWithSoundRecords({250});
    AddSoundRecord(machine, 390);
    return machine;
}

// All that a run leaves behind, copied out of the fake host so that a run with --event-log and one
// without it can be compared field by field.
struct Seen {
    int status;
    std::u16string out;
    std::u16string err;
    std::map<std::u16string, std::u16string> files;
    std::vector<LoggedEvent> events;
};

// The host is taken by value, so each run starts from the same scripted failures with nothing
// written yet. A caller can pass one host twice and compare the results.
Seen RunLogged(const std::vector<std::u16string_view>& arguments, const FakeSystemAccess& machine,
         FakeConsoleHost host = FakeConsoleHost()) {
    const int status = RunTool(arguments, machine, host);
    return {status, host.out, host.err, host.files, host.events};
}

// Works on its own copy and removes each argument equal to option. It can't tell an option from a
// value, so it must not be used on a list where --event-log is the name of an output file.
std::vector<std::u16string_view> Without(std::vector<std::u16string_view> arguments, std::u16string_view option) {
    std::erase(arguments, option);
    return arguments;
}

constexpr std::u16string_view kEventLog = u"--event-log";

// count units, then CR LF.
std::u16string Line(char16_t unit, std::size_t count) { return std::u16string(count, unit) + u"\r\n"; }

std::u16string Repeated(const std::u16string& line, int times) {
    std::u16string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

}  // namespace

// The ID follows the outcome: 4000 sound, 4001 a problem, 4002 a usage error, 4003 output that
// could not be written and 4004 not checked, the one reported as a Warning. A failed write
// outranks the verdict: 8.6 has its problem in the last case too, yet the event is 4003.
TEST(EventLog, OneEventSaysTheVerdictAsTheTextFormWouldAndChangesNothingElse) {
    const struct {
        const char* what;
        FakeSystemAccess machine;
        std::vector<std::u16string_view> arguments;
        // Error codes the fake host returns for standard output and for the output file; 0 lets
        // the write succeed.
        std::uint32_t outputFailure, fileFailure;
        std::uint32_t id;
        EventType type;
        std::u16string summary;
        // The report: the text form of the same run, or for a usage error
        // its line on standard error.
        std::vector<std::u16string_view> textArguments;
    } cases[] = {
        {"sound", TwoInstalled(), {kEventLog, u"7.3"}, 0, 0, 4000, EventType::Information,
         u"1 release checked, no problem found", {u"7.3"}},
        {"a problem, in JSON", TwoInstalled(), {u"--json", u"--installed", kEventLog}, 0, 0, 4001,
         EventType::Error, u"8.6: 1 problem", {u"--installed"}},
        {"a problem, whatever the monitoring status", TwoInstalled(), {u"--format", u"nagios", u"8.6", kEventLog},
         0, 0, 4001, EventType::Error, u"8.6: 1 problem", {u"8.6"}},
        {"not checked", WithUnknownRecord(), {kEventLog, u"--installed", u"--format", u"prometheus"}, 0, 0, 4004,
         EventType::Warning, u"not checked: setup record ASPENPLUS390 (32-bit view) of a release this tool does not know",
         {u"--installed"}},
        {"a usage error", TwoInstalled(), {u"9.9", kEventLog}, 0, 0, 4002, EventType::Error,
         u"unknown release \"9.9\"", {}},
        {"a usage error in the monitoring form", TwoInstalled(), {kEventLog, u"--format", u"nagios", u"--bogus"}, 0,
         0, 4002, EventType::Error, u"unknown option \"--bogus\"", {}},
        {"the output file not written", TwoInstalled(), {kEventLog, u"--output", u"r.txt", u"7.3"}, 0,
         FakeConsoleHost::kDiskFull, 4003, EventType::Error,
         u"could not write \"r.txt\": There is not enough space on the disk. (error 112); the file is unchanged",
         {u"7.3"}},
        {"standard output not written", TwoInstalled(), {u"8.6", kEventLog}, FakeConsoleHost::kDiskFull, 0, 4003,
         EventType::Error, u"could not write to standard output: There is not enough space on the disk. (error 112)",
         {u"8.6"}},
    };
    for (const auto& c : cases) {
        FakeConsoleHost host;
        host.outputFailure = c.outputFailure;
        host.fileFailure = c.fileFailure;
        const Seen with = RunLogged(c.arguments, c.machine, host);
        // Runs the same case on an equal host without the option, so any difference in status,
        // output, error text or files can only come from the event.
        const Seen without = RunLogged(Without(c.arguments, kEventLog), c.machine, host);
        EXPECT_EQ(with.status, without.status) << c.what;
        EXPECT_EQ(with.out, without.out) << c.what;
        EXPECT_EQ(with.err, without.err) << c.what;
        EXPECT_EQ(with.files, without.files) << c.what;
        EXPECT_TRUE(without.events.empty()) << c.what;

        // Exactly one event is required before events[0] is read.
        ASSERT_EQ(with.events.size(), 1u) << c.what;
        const LoggedEvent& event = with.events[0];
        EXPECT_EQ(event.id, c.id) << c.what;
        EXPECT_EQ(event.type, c.type) << c.what;
        EXPECT_EQ(ToUtf8(event.summary), ToUtf8(c.summary)) << c.what;
        // For other outcomes the text form is run again on a host without failures, so the
        // expected report is complete even where the case itself could not write its output.
        const std::u16string report =
            c.id == 4002 ? with.err : RunLogged(c.textArguments, c.machine).out;
        // Without this, two empty texts would pass the comparison below.
        EXPECT_FALSE(report.empty()) << c.what;
        EXPECT_EQ(ToUtf8(event.report), ToUtf8(report)) << c.what;
    }
}

TEST(EventLog, NoEventUnlessAskedForAndNoneForHelpOrVersion) {
    const FakeSystemAccess machine = TwoInstalled();
    // A misspelled option is a usage error and asks for no event. In the last list --event-log is
    // the value of --output, so it names a file and does not switch the event on.
    for (const std::vector<std::u16string_view>& arguments : std::vector<std::vector<std::u16string_view>>{
             {}, {u"9.9"}, {u"--evnt-log"}, {u"--help"}, {u"--version"}, {u"--output", u"--event-log"}}) {
        EXPECT_TRUE(RunLogged(arguments, machine).events.empty());
    }
}

TEST(EventLog, AnEventNotReportedAddsOneLineNamingTheErrorAndChangesNoStatus) {
    const FakeSystemAccess machine = TwoInstalled();
    const struct {
        std::uint32_t failure;
        std::string line;
    } cases[] = {
        {FakeConsoleHost::kAccessDenied,
         "tallisk-check: could not report the event to the Event Log: Access is denied. (error 5)\r\n"},
        // The service stopped: no message from the system, the code alone.
        {1722, "tallisk-check: could not report the event to the Event Log (error 1722)\r\n"},
        {kErrorNotWithinDeadline,
         "tallisk-check: could not report the event to the Event Log within the deadline (8 s)\r\n"},
    };
    // Each failure is tried with a sound run, one in the monitoring form, a usage error and one
    // that writes a file, so the extra line is checked beside all four kinds of result.
    for (const auto& c : cases) {
        for (const std::vector<std::u16string_view>& arguments : std::vector<std::vector<std::u16string_view>>{
                 {kEventLog, u"7.3"}, {kEventLog, u"8.6", u"--format", u"nagios"}, {kEventLog, u"9.9"},
                 {kEventLog, u"--output", u"r.txt"}}) {
            FakeConsoleHost host;
            host.eventFailure = c.failure;
            const Seen with = RunLogged(arguments, machine, host);
            const Seen without = RunLogged(Without(arguments, kEventLog), machine);
            EXPECT_EQ(with.status, without.status) << c.failure;
            EXPECT_EQ(with.out, without.out) << c.failure;
            EXPECT_EQ(with.files, without.files) << c.failure;
            // The extra line comes last: whatever the run itself wrote to standard error stays in
            // front of it unchanged.
            EXPECT_EQ(ToUtf8(with.err), ToUtf8(without.err) + c.line);
        }
    }
}

// When the text is too long, lines are kept from the start as long as they and the closing note
// fit together. The note takes the singular for one line, and a limit too small even for the note
// gives an empty text.
TEST(WholeLinesWithin, KeepsWholeLinesAndSaysHowManyWereLeftOut) {
    const struct {
        const char* what;
        std::u16string text;
        // Counted in UTF-16 units, line ends included. In the case with two lines kept, each line
        // takes 12 units and the note 25, so 49 is just enough; a third line would need 61. In the
        // ten-line case the limit of 29 is one kept line of 3 and the 26 units of a note with a
        // two-digit count.
        std::size_t maxUnits;
        std::u16string cut;
    } cases[] = {
        {"fits", u"a\r\nb\r\n", 6, u"a\r\nb\r\n"},
        {"fits without a last line end", u"a\r\nb", 4, u"a\r\nb"},
        {"two kept, four left out", Repeated(Line(u'a', 10), 6), 24 + 25,
         Line(u'a', 10) + Line(u'a', 10) + u"(4 more lines left out)\r\n"},
        {"a last line without its end counts", Line(u'a', 20) + Line(u'b', 20) + std::u16string(20, u'c'), 22 + 25,
         Line(u'a', 20) + u"(2 more lines left out)\r\n"},
        {"not even the first line fits", Line(u'x', 40) + u"k\r\n", 30, u"(2 more lines left out)\r\n"},
        {"one line alone", std::u16string(40, u'x'), 30, u"(1 more line left out)\r\n"},
        {"room for the longest note", Repeated(u"a\r\n", 10), 29, u"a\r\n(9 more lines left out)\r\n"},
        {"not even the note fits", u"first\r\nsecond\r\n", 14, u""},
    };
    for (const auto& c : cases) {
        const std::u16string cut = WholeLinesWithin(c.text, c.maxUnits);
        EXPECT_EQ(ToUtf8(cut), ToUtf8(c.cut)) << c.what;
        EXPECT_LE(cut.size(), c.maxUnits) << c.what;
    }
}

TEST(RunEvent, BothStringsFitOneRecordWhateverTheirLength) {
    std::u16string longReport;
    // Each line is 52 units long, so the report comes to 156,000 units and has to be cut with
    // either summary.
    for (int i = 0; i < 3000; ++i) longReport.append(u"APRSYS320_GUI = C:\\Program Files\\x Not a directory\r\n");
    const std::size_t lines = 3000;
    for (const std::u16string& summary : {std::u16string(u"8.6: 1 problem"), std::u16string(5000, u'x')}) {
        const LoggedEvent event = RunEvent(kExitProblem, summary, longReport);
        EXPECT_EQ(event.id, 4001u);
        // The summary is limited in UTF-8 bytes, but the report in UTF-16 units, so the two sizes
        // are measured differently.
        EXPECT_LE(Utf8Size(event.summary), kEventSummaryBytes);
        EXPECT_LE(event.report.size(), kEventStringUnits);
        // Both strings share one limit in bytes: two per unit, with one more unit for the
        // terminating null of each. A long summary therefore leaves less room for the report.
        EXPECT_LE((event.summary.size() + 1 + event.report.size() + 1) * 2, kEventStringsBytes);
        // Most of the room is used: no more than a line and the note is
        // left of it.
        EXPECT_GT((event.summary.size() + 1 + event.report.size() + 1) * 2, kEventStringsBytes - 2 * 80);
        // Finds the last line that opens with a bracket, which is the note. The text before it,
        // line end included, must match the start of the full report.
        const std::size_t note = event.report.rfind(u"\r\n(");
        ASSERT_NE(note, std::u16string::npos);
        EXPECT_EQ(longReport.compare(0, note + 2, event.report, 0, note + 2), 0);
        // One is subtracted because the note ends in a line feed of its own. The lines kept and
        // the number in the note must add up to 3000.
        const std::size_t kept = static_cast<std::size_t>(std::count(event.report.begin(), event.report.end(), u'\n')) - 1;
        EXPECT_EQ(ToUtf8(event.report.substr(note + 2)),
                  "(" + std::to_string(lines - kept) + " more lines left out)\r\n");
    }
    EXPECT_EQ(ToUtf8(RunEvent(kExitProblem, std::u16string(5000, u'x'), u"").summary),
              std::string(kEventSummaryBytes - 3, 'x') + "...");
}

// One hundred unknown records give far more names than the summary can hold. It must close with a
// count of the rest instead of breaking off inside a name, so it starts with the record for 1000
// and ends in "more".
TEST(RunEvent, ASummaryOfManyNamesEndsAfterAWholeOne) {
    FakeSystemAccess machine = MachineWithSoundRecords({250});
    for (std::int32_t code = 1000; code < 1100; ++code) AddSoundRecord(machine, code);
    const Seen run = RunLogged({kEventLog, u"--installed"}, machine);
    ASSERT_EQ(run.events.size(), 1u);
    const std::string summary = ToUtf8(run.events[0].summary);
    EXPECT_LE(summary.size(), kEventSummaryBytes);
    EXPECT_EQ(summary.rfind("not checked: setup record ASPENPLUS1000 (32-bit view)", 0), 0u) << summary;
    EXPECT_NE(summary.find(" of a release this tool does not know and "), std::string::npos) << summary;
    EXPECT_EQ(summary.substr(summary.size() - 5), " more") << summary;
}
