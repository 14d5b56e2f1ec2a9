// The console's deadline: --timeout, the folders of a run asked about in
// one batch, and a folder without an answer reported as not checked, never
// as missing. The folder prober here holds chosen answers back until the
// test releases them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console_runs.h"
#include "check_cases.h"
#include "helper/folder_query_protocol.h"
#include "helper/helper_start.h"
#include "host/output_file.h"
#include "readable_string.h"
#include "run/check_run.h"
#include "run/command_line.h"
#include "deadline/deadline.h"
#include "run/tool_run.h"
#include "fake_console_host.h"
#include "fake_system_access.h"
#include "held_folder_prober.h"
#include "installed_record.h"
#include "release_catalogue.h"
#include "sample_machine.h"
#include "utf8.h"

namespace {

using namespace std::chrono_literals;

const std::u16string kXeq = u"C:\\Aspen\\Xeq";
const std::u16string kEng = u"\\\\srv\\aspen\\Eng";
const std::u16string kGui = u"\\\\srv\\aspen\\GUI";
const std::u16string kForms = u"C:\\Aspen\\Forms";

// Release 8.6 with its four folders, two of them on a file server; every
// folder is there unless left out.
FakeSystemAccess Machine86(std::initializer_list<std::u16string> absent = {}) {
    FakeSystemAccess machine;
    // The order of the paths is the order of the record's values: ENGXEQ, ENG, GUI, then the forms
    // folder. The expected texts below depend on it.
    const std::array<std::u16string, 4> paths = {kXeq, kEng, kGui, kForms};
    AddRecord(machine, 320, paths);
    for (const std::u16string& path : paths) {
        if (std::find(absent.begin(), absent.end(), path) == absent.end()) {
            machine.SetAttributes(path, kDirectoryAttribute);
        }
    }
    return machine;
}

RunResult RunWith(std::vector<std::u16string_view> arguments, const SystemAccess& machine, FolderProber& folders) {
    const Command command = ParseCommandLine(arguments);
    const FakeConsoleHost host;
    // The deadline takes its seconds from the parsed command, so parsing comes first, and it uses
    // the host as its clock, so the host must outlive the run.
    return RunCommand(command, machine, host, folders, Deadline(host, command.timeoutSeconds));
}

std::u16string ToUtf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The 2 s is the --timeout the tests pass, so a run with another timeout needs another line.
constexpr char kUnansweredLine[] = "APRSYS320_GUI = \\\\srv\\aspen\\GUI Not checked: no answer within 2 s\r\n";

}  // namespace

TEST(Deadline, AFolderWithoutAnAnswerIsNotCheckedInEveryFormAndTheOthersAreJudged) {
    const FakeSystemAccess machine = Machine86();
    const struct {
        std::u16string_view format;
        int status;
        std::vector<std::string> said;  // in standard output
    } cases[] = {
        {u"text", kExitNotChecked, {std::string("Checking Version 8.6\r\n") + kUnansweredLine}},
        {u"json",
         kExitNotChecked,
         {"\"verdict\": \"not checked\"", "\"problems\": false",
          "{\"name\": \"APRSYS320_GUI\", \"state\": \"not checked\", \"path\": \"\\\\\\\\srv\\\\aspen\\\\GUI\", "
          "\"detail\": \"timed out\"}",
          "{\"name\": \"APRSYS320_ENG\", \"state\": \"ok\""}},
        {u"nagios",
         kNagiosWarning,
         {"TALLISK WARNING - not checked: 1 folder query got no answer in time (8.6: APRSYS320_GUI) | "
          "problems=0;;0;0 checked=1;;;0 unchecked=1;0;;0\n"}},
    };
    for (const auto& c : cases) {
        // The second argument is how long one second of the deadline lasts in real time. With
        // --timeout 2 the held folder costs about 20 ms, and the text still says 2 s.
        HeldFolderProber folders(machine, 10ms);
        folders.Hold(kGui);
        const RunResult result = RunWith({u"--format", c.format, u"--timeout", u"2", u"V8.6"}, machine, folders);
        const std::string out = ToUtf8(result.out);
        EXPECT_EQ(result.status, c.status) << ToUtf8(std::u16string(c.format));
        for (const std::string& part : c.said) EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
        EXPECT_EQ(out.find("Not a directory"), std::string::npos) << out;
        EXPECT_EQ(ToUtf8(result.err),
                  "tallisk-check: not checked: 1 folder query got no answer in time (8.6: APRSYS320_GUI)\r\n");
    }
}

// ENGXEQ is missing and GUI stays silent. The report shows both lines, but the status is the one
// for a problem, and standard error tells the problem first and the unanswered query after the
// semicolon.
TEST(Deadline, AProblemFoundOutranksAFolderWithoutAnAnswer) {
    const FakeSystemAccess machine = Machine86({kXeq});
    HeldFolderProber folders(machine, 10ms);
    folders.Hold(kGui);
    const RunResult result = RunWith({u"--timeout", u"2", u"V8.6"}, machine, folders);
    EXPECT_EQ(ToUtf8(result.out), std::string("Checking Version 8.6\r\nAPRSYS320_ENGXEQ = C:\\Aspen\\Xeq Not a directory\r\n") +
                                      kUnansweredLine);
    EXPECT_EQ(result.status, kExitProblem);
    EXPECT_EQ(ToUtf8(result.err), "tallisk-check: problems found in 1 of 1 release checked: 8.6; not checked: "
                                  "1 folder query got no answer in time (8.6: APRSYS320_GUI)\r\n");
}

TEST(Deadline, AnAnswerThatComesBeforeTheDeadlineCounts) {
    // A deadline second lasts a minute here: the release comes long before.
    for (const bool folderThere : {true, false}) {
        const FakeSystemAccess machine = folderThere ? Machine86() : Machine86({kGui});
        HeldFolderProber folders(machine, 60s);
        folders.Hold(kGui);
        // RunWith blocks until the folder answers, so the release has to come from another thread.
        // AwaitWaiting goes first so that the release meets a run that is already waiting. The
        // thread refers to folders and must be joined before that goes out of scope.
        std::thread server([&folders] {
            folders.AwaitWaiting();
            folders.Release(kGui);
        });
        const RunResult result = RunWith({u"--timeout", u"1", u"V8.6"}, machine, folders);
        server.join();
        if (folderThere) {
            EXPECT_EQ(ToUtf8(result.out), "Checking Version 8.6\r\nNo problems found.\r\n");
            EXPECT_EQ(result.status, kExitNoProblem);
        } else {
            EXPECT_EQ(ToUtf8(result.out), "Checking Version 8.6\r\nAPRSYS320_GUI = \\\\srv\\aspen\\GUI Not a directory\r\n");
            EXPECT_EQ(result.status, kExitProblem);
        }
    }
}

// The split changes nothing the report says when every answer comes: all
// folders of the run go out in one batch, exactly those the dialog's check
// asks about and in its order, and the text is the dialog's Check All text.
TEST(Deadline, EveryFolderOfARunGoesOutInOneBatchAsTheDialogWouldAskThem) {
    const std::u16string root = u"D:\\Sample Machine";
    FakeSystemAccess machine;
    for (const CheckCase& release : SampleMachine()) PlaceCase(machine, release, root);
    // A second machine with the same content, asked directly by CheckRelease. Keeping it apart
    // leaves its list of attribute queries holding the dialog's questions alone, in order, for the
    // comparison with the batch.
    FakeSystemAccess dialogMachine;
    for (const CheckCase& release : SampleMachine()) PlaceCase(dialogMachine, release, root);
    for (const CheckCase& release : SampleMachine()) CheckRelease(release.label, release.code, dialogMachine);

    const struct {
        std::vector<std::u16string_view> arguments;
        // In seconds as typed; without the option it is 8. The prober is told milliseconds, so 42
        // arrives as 42000.
        std::uint32_t deadline;
    } cases[] = {{{}, 8}, {{u"--timeout", u"42"}, 42}, {{u"--timeout=3600"}, 3600}};
    for (const auto& c : cases) {
        HeldFolderProber folders(machine, 10ms);
        const RunResult result = RunWith(c.arguments, machine, folders);
        EXPECT_EQ(ToUtf8(result.out), ToUtf8(ExpectedCheckAll(root)));
        ASSERT_EQ(folders.Batches().size(), 1u);
        EXPECT_EQ(folders.Batches()[0], dialogMachine.AttributeQueries());
        EXPECT_EQ(folders.Deadlines(), std::vector<std::uint32_t>{c.deadline * 1000});
    }
}

TEST(Deadline, EveryCaseReadsAsTheDialogsBlockWhenItsFoldersAreAskedLater) {
    const std::u16string root = u"C:\\Fixture";
    for (const CheckCase& c : CheckCases()) {
        const FakeSystemAccess machine = FakeMachineFor(c, root);
        HeldFolderProber folders(machine, 10ms);
        Command command;
        // Built by hand, not parsed, so the case's own label and code reach the check as they are.
        command.releases = {{c.label.c_str(), c.code}};
        command.layout = ReportLayout::SingleBlock;
        // A deadline goes on reading the clock it was made from, so the temporary host is good for
        // this one statement; a deadline kept any longer needs a named host.
        const RunOutcome outcome = InspectMachine(command, machine, folders, Deadline(FakeConsoleHost(), 10));
        ASSERT_EQ(outcome.inspections.size(), 1u) << c.name;
        EXPECT_EQ(ToUtf8(FormatReport(outcome.inspections[0])), ToUtf8(WithRoot(c.expected, root))) << c.name;
    }
}

TEST(Deadline, ARunWithNoFolderToAskAboutAsksNothing) {
    // No record at all, and a record whose texts are no full paths: no
    // helper need be started.
    FakeSystemAccess relative;
    AddRecord(relative, 320, {u"Aspen\\GUI", u"Aspen\\GUI", u"Aspen\\GUI", u"Aspen\\GUI"});
    FakeSystemAccess empty;
    for (const FakeSystemAccess* machine : {&relative, &empty}) {
        HeldFolderProber folders(*machine, 10ms);
        EXPECT_EQ(RunWith({}, *machine, folders).status, kExitProblem);
        // With --installed the two machines need not end in the same status, so it is not
        // compared. What counts is that neither run calls the prober at all, not even with an
        // empty list.
        RunWith({u"--installed"}, *machine, folders);
        EXPECT_TRUE(folders.Batches().empty());
    }
}

TEST(ParseCommandLine, TimeoutIsAWholeNumberOfSecondsFrom1To3600) {
    // The value is decimal digits and leading zeros are harmless, so 007 is 7. Giving the option
    // twice is accepted when both values agree, as with 5 and =5; 5 and 6 are refused below as
    // more than one timeout.
    const struct {
        std::vector<std::u16string_view> arguments;
        std::uint32_t seconds;
    } accepted[] = {
        {{}, 8},
        {{u"--timeout", u"1"}, 1},
        {{u"--timeout", u"3600"}, 3600},
        {{u"--timeout=25", u"8.6"}, 25},
        {{u"8.6", u"--timeout", u"007"}, 7},
        {{u"--timeout", u"5", u"--timeout=5"}, 5},
        {{u"--format", u"nagios", u"--timeout", u"9", u"--installed"}, 9},
    };
    for (const auto& c : accepted) {
        const Command command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.action, Action::Check);
        EXPECT_EQ(command.timeoutSeconds, c.seconds);
    }

    // Signs, a blank, a unit, a fraction and the Arabic-Indic digit U+0665 are refused, so just
    // ASCII digits count. The 20 nines are more than 64 bits can hold and must be refused, not
    // wrapped into the range. The option takes what follows as its value, so --timeout 8.6 is a
    // bad timeout and not a check of 8.6.
    const struct {
        std::vector<std::u16string_view> arguments;
        const char* problem;
    } refused[] = {
        {{u"--timeout"}, "--timeout needs a value (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"0"}, "invalid timeout \"0\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"3601"}, "invalid timeout \"3601\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"99999999999999999999"}, "invalid timeout \"99999999999999999999\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"-5"}, "invalid timeout \"-5\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"+5"}, "invalid timeout \"+5\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"2.5"}, "invalid timeout \"2.5\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u" 5"}, "invalid timeout \" 5\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"5s"}, "invalid timeout \"5s\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"\u0665"}, "invalid timeout \"\u0665\" (whole seconds, 1 to 3600)"},
        {{u"--timeout="}, "invalid timeout \"\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"8.6"}, "invalid timeout \"8.6\" (whole seconds, 1 to 3600)"},
        {{u"--timeout", u"5", u"--timeout", u"6"}, "more than one timeout"},
        {{u"--timeout5"}, "unknown option \"--timeout5\""},
        {{u"--TIMEOUT", u"5"}, "unknown option \"--TIMEOUT\""},
        {{u"--timeout", u"5", u"--help"}, "stray argument \"--timeout\" beside --help"},
    };
    for (const auto& c : refused) {
        const Command command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.action, Action::UsageError) << c.problem;
        EXPECT_EQ(ToUtf8(command.problem), c.problem);
        const RunResult result = RunCommand(command, FakeSystemAccess(), FakeConsoleHost());
        EXPECT_EQ(result.status, kExitUsage) << c.problem;
        EXPECT_TRUE(result.out.empty()) << c.problem;
    }
    // The monitoring format answers a bad timeout in its own convention.
    const RunResult nagios = RunCommand(ParseCommandLine({u"--format=nagios", u"--timeout", u"0"}), FakeSystemAccess(),
                                        FakeConsoleHost());
    EXPECT_EQ(nagios.status, kNagiosUnknown);
    EXPECT_EQ(ToUtf8(nagios.out), "TALLISK UNKNOWN - invalid timeout \"0\" (whole seconds, 1 to 3600)\n");
}

TEST(HelpText, TellsTheTimeoutAndItsDefault) {
    const std::string help = ToUtf8(HelpText());
    EXPECT_NE(help.find("--timeout SECONDS"), std::string::npos);
    EXPECT_NE(help.find("(1 to 3600, default 8)"), std::string::npos);
    EXPECT_NE(help.find("4 no problem found but"), std::string::npos);
}

TEST(Deadline, CountsFromTheProcessesCreationByTheTickCountAcrossItsWrap) {
    // The time left is 3000 ms plus the allowance, less the time spent before the start and the
    // ticks since, and 0 once that is used up. For the output file in the eighth row that is 3000
    // + 300 - 1000 - 2000 = 300. The allowances seen here are 300 ms for the file, 250 for the
    // file in the helper and 300 for the event.
    const struct {
        const char* what;
        std::uint32_t spentAtStart;
        // The ticks are unsigned 32-bit numbers and wrap to 0. From 0xFFFFFF00 to 0x100 the
        // difference modulo 2^32 is 0x200, or 512 ms, which leaves 2488; comparing the two
        // readings instead of subtracting them would go wrong here.
        std::uint32_t startTicks;
        std::uint32_t nowTicks;
        Allowance allowance;
        std::uint32_t left;
    } cases[] = {
        {"at once", 0, 5000, 5000, Allowance::None, 3000},
        {"time spent before the start counts", 1200, 5000, 5000, Allowance::None, 1800},
        {"and time since", 1200, 5000, 6000, Allowance::None, 800},
        {"the tick count wraps", 0, 0xFFFFFF00u, 0x100, Allowance::None, 3000 - 0x200},
        {"passed", 2000, 7, 1007, Allowance::None, 0},
        {"long passed", 0, 7, 100007, Allowance::None, 0},
        {"start-up longer than the deadline", 4000, 0, 0, Allowance::None, 0},
        {"the output file past the deadline", 1000, 0, 2000, Allowance::OutputFile, 300},
        {"its allowance over too", 1000, 0, 2400, Allowance::OutputFile, 0},
        {"the helper's time for the file ends 50 ms sooner", 1000, 0, 2000, Allowance::OutputFileInHelper, 250},
        {"the event ends where the output file does", 1000, 0, 2100, Allowance::Event, 200},
    };
    for (const auto& c : cases) {
        FakeConsoleHost clock;
        clock.spentAtStart = c.spentAtStart;
        clock.ticks = c.startTicks;
        // The start tick is taken when the deadline is made, so both settings must be in place
        // before this line, and the later tick is set after it.
        const Deadline deadline(clock, 3);
        clock.ticks = c.nowTicks;
        EXPECT_EQ(deadline.MillisecondsLeft(c.allowance), c.left) << c.what;
        EXPECT_EQ(deadline.Seconds(), 3u);
    }
}

TEST(Deadline, AHelperIsHandedTheTickCountItsTimeEndsAtAndKeepsToIt) {
    const struct {
        const char* what;
        std::uint32_t spentAtStart;
        std::uint32_t startTicks;
        Allowance allowance;
        // The start tick plus 3000 ms and the allowance, less the time already spent, modulo 2^32.
        // The first row gives 10000 + 3000 - 500 = 12500, and a helper that starts at tick 10000
        // has 2500 ms left.
        std::uint32_t endTick;         // handed over
        std::uint32_t helperTicks;     // when the helper starts
        // The helper gets a bare tick and has to tell an end ahead from one gone by. In the last
        // row the end is 0xFFFFFBB8 and the helper starts at 0x10000: subtracted as unsigned
        // numbers that would be more than four billion ms, yet the time left must be 0.
        std::uint32_t left;            // its time then
    } cases[] = {
        {"the deadline itself", 500, 10000, Allowance::None, 10000 + 3000 - 500, 10000, 2500},
        {"the output file's, less the answer's way back", 500, 10000, Allowance::OutputFileInHelper,
         10000 + 3250 - 500, 10100, 2650},
        {"across the wrap", 0, 0xFFFFFC00u, Allowance::None, 3000 - 0x400, 0xFFFFFF00u, 3000 - 0x300},
        {"started after the wrap", 0, 0xFFFFFC00u, Allowance::None, 3000 - 0x400, 0x100, 3000 - 0x500},
        {"started too late", 0, 5000, Allowance::None, 8000, 8000, 0},
        {"long too late, across the wrap", 0, 0xFFFFF000u, Allowance::None, 0xFFFFF000u + 3000, 0x10000, 0},
    };
    for (const auto& c : cases) {
        FakeConsoleHost run;
        run.spentAtStart = c.spentAtStart;
        run.ticks = c.startTicks;
        const Deadline deadline(run, 3);
        EXPECT_EQ(deadline.EndTick(c.allowance), c.endTick) << c.what;
        // A clock of its own for the helper, as it would have in another process. The tick is all
        // that is handed over, so both sides must read the same count; the run's clock is set to
        // the helper's tick below to compare them.
        FakeConsoleHost helper;
        helper.ticks = c.helperTicks;
        const Deadline handed = Deadline::AtTick(helper, deadline.EndTick(c.allowance));
        EXPECT_EQ(handed.MillisecondsLeft(), c.left) << c.what;
        // The same moment, as the run sees it.
        run.ticks = c.helperTicks;
        EXPECT_EQ(handed.MillisecondsLeft(), deadline.MillisecondsLeft(c.allowance)) << c.what;
        helper.ticks += c.left;
        EXPECT_EQ(handed.MillisecondsLeft(), 0u) << c.what;
    }
}

TEST(Deadline, AClockStepNeitherEndsNorExtendsIt) {
    FakeConsoleHost clock;
    clock.spentAtStart = 500;
    const Deadline deadline(clock, 10);
    clock.ticks = 1000;
    // The wall clock is read once, as the run starts: set forward a day or
    // back to before the process began, it changes nothing after.
    for (const std::uint32_t stepped : {500u + 86400000u, 0u, 500u}) {
        clock.spentAtStart = stepped;
        // 10000 - 500 - 1000 = 8500 for each of the three wall-clock readings: the 500 was taken
        // when the deadline was made, and the ticks alone move it on.
        EXPECT_EQ(deadline.MillisecondsLeft(), 8500u);
    }
}

TEST(Deadline, TheProberIsGivenTheTimeLeftSinceTheProcessesCreation) {
    const FakeSystemAccess machine = Machine86();
    HeldFolderProber folders(machine, 10ms);
    FakeConsoleHost host;
    host.spentAtStart = 1500;
    // Starts the tick count at its highest value. No tick passes on this clock during the run, so
    // 3000 - 1500 = 1500 ms reach the prober.
    host.ticks = 0xFFFFFFFFu;
    // One fake host fills the four host roles of this longer form of RunTool, so what a run writes
    // and the times it is given can be read from one object.
    EXPECT_EQ(RunTool({u"--timeout", u"3", u"V8.6"}, machine, host, host, folders, host, host), kExitNoProblem);
    EXPECT_EQ(folders.Deadlines(), std::vector<std::uint32_t>{1500});
}

TEST(Deadline, TheReportFileGetsAtMostAThirdOfASecondPastTheDeadlineAndTheLineSaysWhatBecameOfIt) {
    const FakeSystemAccess machine = Machine86();
    const struct {
        std::uint32_t failure;
        // The two failures differ in what may be promised. In the first the old file is still
        // there as it was; in the second a rename was under way, so the line must not call the
        // file unchanged.
        const char* said;
    } cases[] = {
        {kErrorNotWithinDeadline, "could not write \"\\\\srv\\r\\x.txt\" within the deadline (3 s); the file is unchanged"},
        {kErrorRenameUnfinished,
         "could not write \"\\\\srv\\r\\x.txt\" within the deadline (3 s); the file may have been replaced by a "
         "rename the file server had not finished"},
    };
    for (const auto& c : cases) {
        for (const std::u16string_view format : {u"text", u"nagios"}) {
            HeldFolderProber folders(machine, 10ms);
            FakeConsoleHost host;
            host.spentAtStart = 700;
            host.fileFailure = c.failure;
            const int status =
                RunTool({u"--timeout", u"3", u"--format", format, u"--output", u"\\\\srv\\r\\x.txt", u"V8.6"}, machine,
                        host, host, folders, host, host);
            EXPECT_EQ(status, kExitFailure);
            // The file may run 300 ms past the deadline but still pays for the 700 ms spent before
            // the start: 3300 - 700 = 2600.
            EXPECT_EQ(host.fileTimes, std::vector<std::uint32_t>{3000 + 300 - 700});
            EXPECT_EQ(ToUtf8(host.err), "tallisk-check: " + std::string(c.said) + "\r\n");
            // The report was meant for the file, so in text form standard output stays empty; the
            // Nagios form still has to give a monitor its status line there.
            EXPECT_EQ(ToUtf8(host.out), format == u"nagios" ? "TALLISK UNKNOWN - " + std::string(c.said) + "\n" : "");
            EXPECT_TRUE(host.files.empty());
        }
    }
}

TEST(Deadline, WithAReportFileTheFoldersLeaveItsReserve) {
    const FakeSystemAccess machine = Machine86();
    for (const bool toFile : {false, true}) {
        HeldFolderProber folders(machine, 1ms);
        folders.Hold(kGui);
        FakeConsoleHost host;
        host.spentAtStart = 700;
        std::vector<std::u16string_view> arguments = {u"--timeout", u"3", u"V8.6"};
        if (toFile) arguments.insert(arguments.end(), {u"--output", u"C:\\r\\x.txt"});
        RunTool(arguments, machine, host, host, folders, host, host);
        // Without a file the folders get 3000 - 700 = 2300 ms. With one, kOutputFileReserveMs
        // comes off their share, so that slow folders cannot use up the time needed to write the
        // report.
        EXPECT_EQ(folders.Deadlines(), std::vector<std::uint32_t>{3000 - 700 - (toFile ? kOutputFileReserveMs : 0)});
        // The file is still given its time to the deadline and past it.
        if (toFile) EXPECT_EQ(host.fileTimes, std::vector<std::uint32_t>{3000 + 300 - 700});
    }
}

TEST(Deadline, TheEventEndsWhereTheReportFileDoes) {
    const FakeSystemAccess machine = Machine86();
    HeldFolderProber folders(machine, 10ms);
    FakeConsoleHost host;
    host.spentAtStart = 700;
    EXPECT_EQ(RunTool({u"--timeout", u"3", u"--event-log", u"--output", u"x.txt", u"V8.6"}, machine, host, host,
                      folders, host, host),
              kExitNoProblem);
    EXPECT_EQ(host.fileTimes, std::vector<std::uint32_t>{3000 + 300 - 700});
    // The event shares the end of the file's time and does not start a new allowance after it, so
    // a run with both is given no later end than a run with the file alone.
    EXPECT_EQ(host.eventTimes, host.fileTimes);
}

namespace {

// A prober whose helper could not be started: nothing is asked.
class NotStartedProber final : public FolderProber {
public:
    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline&) override {
        // One empty slot for each path: the answers are matched to the folders by position, so the
        // list must have the length of the request even when nothing was asked.
        return {std::vector<std::optional<AttributeQuery>>(paths.size()), 1455};  // ERROR_COMMITMENT_LIMIT
    }
};

}  // namespace

TEST(Deadline, AHelperThatCouldNotStartIsNamedInEveryFormNotTakenForATimeout) {
    const FakeSystemAccess machine = Machine86();
    const std::string names = "8.6: APRSYS320_ENGXEQ, 8.6: APRSYS320_ENG, 8.6: APRSYS320_GUI, 8.6: ASPENPLUS320_GUIFORMS";
    const struct {
        std::u16string_view format;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {u"text",
         kExitNotChecked,
         {"Checking Version 8.6\r\nAPRSYS320_ENGXEQ = C:\\Aspen\\Xeq Not checked: the folder helper could not start "
          "(error 1455)\r\n",
          "APRSYS320_GUI = \\\\srv\\aspen\\GUI Not checked: the folder helper could not start (error 1455)\r\n"}},
        {u"json",
         kExitNotChecked,
         {"{\"name\": \"APRSYS320_GUI\", \"state\": \"not checked\", \"path\": \"\\\\\\\\srv\\\\aspen\\\\GUI\", "
          "\"detail\": \"helper not started\", \"error\": 1455}"}},
        {u"nagios",
         kNagiosWarning,
         {"TALLISK WARNING - not checked: the folder helper could not start (error 1455): 4 folder queries not "
          "made (" + names + ") | "}},
    };
    for (const auto& c : cases) {
        NotStartedProber folders;
        const RunResult result = RunWith({u"--format", c.format, u"V8.6"}, machine, folders);
        const std::string out = ToUtf8(result.out);
        EXPECT_EQ(result.status, c.status);
        for (const std::string& part : c.said) EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
        EXPECT_EQ(out.find("no answer"), std::string::npos) << out;
        EXPECT_EQ(out.find("timed out"), std::string::npos) << out;
        EXPECT_EQ(ToUtf8(result.err), "tallisk-check: not checked: the folder helper could not start (error 1455): "
                                      "4 folder queries not made (" + names + ")\r\n");
    }
}

namespace {

// A prober whose helper found every place taken: nothing is asked.
class NoPlaceProber final : public FolderProber {
public:
    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline&) override {
        FolderAnswers answers{std::vector<std::optional<AttributeQuery>>(paths.size())};
        answers.noHelperPlace = true;
        return answers;
    }
};

}  // namespace

TEST(Deadline, AHelperWithoutAPlaceLeavesTheFoldersNotCheckedAndSaysWhy) {
    const FakeSystemAccess machine = Machine86();
    NoPlaceProber folders;
    const RunResult result = RunWith({u"V8.6"}, machine, folders);
    EXPECT_EQ(result.status, kExitNotChecked);
    const std::string out = ToUtf8(result.out);
    EXPECT_NE(out.find("APRSYS320_GUI = \\\\srv\\aspen\\GUI Not checked: four folder helpers of earlier runs still "
                       "wait for a file server\r\n"),
              std::string::npos)
        << out;
    // With position 0, rfind can match only at the start, so comparing its result with 0 tests for
    // a prefix; the rest of the folder names is left open.
    EXPECT_EQ(ToUtf8(result.err).rfind("tallisk-check: not checked: four folder helpers of earlier runs still wait for "
                                       "a file server: 4 folder queries not made (8.6: APRSYS320_ENGXEQ, ",
                                       0),
              0u)
        << ToUtf8(result.err);
}

namespace {

// The helper's side of the conversation, in memory: the request goes
// through the protocol as the helper reads it, and the answers come back
// through it in reverse order.
class ProtocolFolderProber final : public FolderProber {
public:
    explicit ProtocolFolderProber(const SystemAccess& machine) : machine_(machine) {}
    FolderAnswers Ask(const std::vector<std::u16string>& paths, const Deadline&) override {
        const auto received = DecodeFolderRequest(EncodeFolderRequest(paths));
        FolderAnswers answers{std::vector<std::optional<AttributeQuery>>(paths.size())};
        // A request that does not survive the round trip leaves the answers empty, and the folders
        // would then miss the states the test expects.
        if (!received) return answers;
        // Tests i before lowering it, so the loop reaches 0 without an unsigned index wrapping
        // round. The reverse order shows that an answer finds its folder by the index it carries,
        // not by its turn.
        for (std::size_t i = received->size(); i-- > 0;) {
            const FolderAnswer answer = DecodeFolderAnswer(
                EncodeFolderAnswer({static_cast<std::uint32_t>(i), machine_.FileAttributes((*received)[i])}));
            answers.answers.at(answer.index) = answer.query;
        }
        return answers;
    }

private:
    const SystemAccess& machine_;
};

}  // namespace

TEST(Deadline, ARunOfAnyNumberOfTheLongestFoldersIsAskedWhole) {
    // The longest text a value can give, over a thousand times: more than a
    // megabyte of request.
    constexpr std::size_t kFolders = 1100;
    // The limit is in bytes and the text in two-byte units, hence the half.
    constexpr std::size_t kLongest = kValueByteLimit / 2 - 1;
    FakeSystemAccess machine;
    std::vector<ReleaseInspection> inspections;
    for (std::size_t i = 0; i < kFolders; ++i) {
        // Every fourth folder starts a new release, so 1100 folders make 275. The first pass does
        // so too, which gives the back() below an element from the start.
        if (i % 4 == 0) inspections.push_back({u"R" + ToUtf16(std::to_string(i / 4)), 0, {}, true, {}});
        // The number in front makes each path different before the padding brings it to full
        // length; cut off or mixed-up paths would show in the comparisons below.
        std::u16string path = u"C:\\" + ToUtf16(std::to_string(i)) + u"\\";
        path.resize(kLongest, u'x');
        // Each third folder, from 0 on, is left without attributes, so the answers form a pattern
        // that a shifted or reversed list would not reproduce.
        if (i % 3 != 0) machine.SetAttributes(path, kDirectoryAttribute);
        inspections.back().values.push_back({u"V", ValueState::NotChecked, path, ValueDetail::None, 0, {}, 0});
    }
    ProtocolFolderProber folders(machine);
    SettleFolders(inspections, folders, Deadline(FakeConsoleHost(), 10));
    // Runs on across the releases in the order in which the folders were added, so i is again the
    // number put into the path.
    std::size_t i = 0;
    for (const ReleaseInspection& inspection : inspections) {
        for (const ValueInspection& value : inspection.values) {
            EXPECT_EQ(value.path.size(), kLongest);
            EXPECT_EQ(value.state, i % 3 != 0 ? ValueState::Ok : ValueState::NotADirectory) << i;
            EXPECT_EQ(value.path.substr(0, 3 + std::to_string(i).size()), u"C:\\" + ToUtf16(std::to_string(i))) << i;
            ++i;
        }
    }
    EXPECT_EQ(i, kFolders);
    EXPECT_GT(EncodeFolderRequest(std::vector<std::u16string>(kFolders, std::u16string(kLongest, u'x'))).size(),
              std::size_t{1} << 20);
}

TEST(HelperStart, IsThisProgramWithItsSwitchAndNoConsole) {
    // The path has a space in it, so it must come out in quotes; the command line is one string,
    // and unquoted it could be split at the space.
    const HelperStart start = HelperStartFor(u"C:\\Program Files\\Tallisk\\tallisk-check.exe");
    EXPECT_EQ(ToUtf8(start.commandLine), "\"C:\\Program Files\\Tallisk\\tallisk-check.exe\" --folder-helper");
    // DETACHED_PROCESS alone: neither the caller's console nor a new one
    // (CREATE_NEW_CONSOLE, 0x10), nor any other flag.
    EXPECT_EQ(start.creationFlags, 0x00000008u);
}
