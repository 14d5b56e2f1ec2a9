// One verdict per run, worded by every output form: a problem outranks
// anything not checked, which outranks ok.
#include <gtest/gtest.h>

#include "formats/format_table.h"
#include "console_runs.h"
#include "run/check_run.h"
#include "fake_console_host.h"
#include "fake_system_access.h"
#include "formats/output_format.h"
#include "inspections.h"
#include "report_text.h"
#include "utf8.h"
#include "model/run_outcome.h"
#include "run/tool_run.h"
#include "utf8.h"

namespace {

const ReleaseInspection kSound = SoundRelease();
const ReleaseInspection kSlow = SlowRelease(10);
const ReleaseInspection kBroken = BrokenRelease();
const UnknownRecord kLater{390, 32, KeyPathFor(390)};

struct Said {
    std::string out;
    std::string err;
    int status;
};

Said Word(const RunOutcome& outcome, OutputFormat format) {
    Command command;
    command.format = format;
    const Verdict verdict = VerdictOf(outcome);
    const RunReport report{command, outcome, verdict, u"WS-0042", {2026, 12, 16, 7, 0, 4}};
    std::u16string out;
    switch (format) {
    case OutputFormat::Text:
        out = TextOutput(report);
        break;
    case OutputFormat::Json:
        out = JsonOutput(report);
        break;
    case OutputFormat::Nagios:
        out = NagiosOutput(report);
        break;
    case OutputFormat::Prometheus:
        out = PrometheusOutput(report);
        break;
    case OutputFormat::Junit:
        out = JunitOutput(report);
        break;
    }
    return {ToUtf8(out), {}, StatusFor(format, verdict)};
}

}  // namespace

TEST(Verdict, EveryFormWordsTheOneVerdict) {
    RunOutcome sound;
    sound.inspections = {kSound};
    RunOutcome slow;
    slow.inspections = {kSound, kSlow};
    RunOutcome unknown;
    unknown.inspections = {kSound};
    unknown.unknownRecords = {kLater};
    RunOutcome unlisted;
    unlisted.recordListError = 5;
    RunOutcome broken;
    broken.inspections = {kBroken, kSlow};
    broken.unknownRecords = {kLater};

    const struct {
        const char* what;
        const RunOutcome& outcome;
        Verdict verdict;
        int status;
        int nagiosStatus;
        const char* json;
        const char* prometheus;  // the tallisk_verdict sample
        const char* junit;       // the suite's counts
        const char* nagios;
    } cases[] = {
        {"all sound", sound, Verdict::Ok, 0, 0, "ok", "tallisk_verdict 0\n",
         "tests=\"1\" failures=\"0\" errors=\"0\"",
         "TALLISK OK - 1 release checked, no problem found | problems=0;;0;0 checked=1;;;0 unchecked=0;0;;0\n"},
        {"a folder without an answer", slow, Verdict::NotChecked, 4, 1, "not checked", "tallisk_verdict 1\n",
         "tests=\"2\" failures=\"0\" errors=\"1\"",
         "TALLISK WARNING - not checked: 1 folder query got no answer in time (8.6: APRSYS320_GUI) "
         "| problems=0;;0;0 checked=2;;;0 unchecked=1;0;;0\n"},
        {"a record of an unknown release", unknown, Verdict::NotChecked, 4, 1, "not checked", "tallisk_verdict 1\n",
         "tests=\"2\" failures=\"0\" errors=\"1\"",
         "TALLISK WARNING - not checked: setup record ASPENPLUS390 (32-bit view) of a release this tool does not "
         "know | problems=0;;0;0 checked=1;;;0 unchecked=1;0;;0\n"},
        {"a record list that could not be read", unlisted, Verdict::NotChecked, 4, 1, "not checked",
         "tallisk_verdict 1\n", "tests=\"1\" failures=\"0\" errors=\"1\"",
         "TALLISK WARNING - not checked: the list of setup records (32-bit view) could not be read (error 5) "
         "| problems=0;;0;0 checked=0;;;0 unchecked=1;0;;0\n"},
        {"a problem beside what was not checked", broken, Verdict::Problem, 1, 2, "problem", "tallisk_verdict 2\n",
         "tests=\"3\" failures=\"1\" errors=\"2\"",
         "TALLISK CRITICAL - 8.4: 1 problem; not checked: 1 folder query got no answer in time (8.6: "
         "APRSYS320_GUI), setup record ASPENPLUS390 (32-bit view) of a release this tool does not know "
         "| problems=1;;0;0 checked=2;;;0 unchecked=2;0;;0\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VerdictOf(c.outcome), c.verdict) << c.what;
        EXPECT_EQ(Word(c.outcome, OutputFormat::Text).status, c.status) << c.what;
        const Said json = Word(c.outcome, OutputFormat::Json);
        EXPECT_EQ(json.status, c.status) << c.what;
        EXPECT_NE(json.out.find(std::string("  \"verdict\": \"") + c.json + "\",\r\n"), std::string::npos) << c.what;
        const Said nagios = Word(c.outcome, OutputFormat::Nagios);
        EXPECT_EQ(nagios.status, c.nagiosStatus) << c.what;
        EXPECT_EQ(nagios.out, c.nagios) << c.what;
        const Said prometheus = Word(c.outcome, OutputFormat::Prometheus);
        EXPECT_EQ(prometheus.status, c.status) << c.what;
        EXPECT_NE(prometheus.out.find(std::string("\n") + c.prometheus), std::string::npos) << c.what;
        const Said junit = Word(c.outcome, OutputFormat::Junit);
        EXPECT_EQ(junit.status, c.status) << c.what;
        EXPECT_NE(junit.out.find(c.junit), std::string::npos) << c.what << junit.out;
    }
}

TEST(Verdict, AValueWithoutAnAnswerIsNamedAndKeepsTheBlockOpen) {
    EXPECT_EQ(ToUtf8(FormatReport(kSlow)),
              "Checking Version 8.6\r\n"
              "APRSYS320_GUI = \\\\srv\\aspen\\GUI Not checked: no answer within 10 s\r\n");
    EXPECT_FALSE(kSlow.HasProblem());
    EXPECT_EQ(kSlow.NotCheckedCount(), 1);
    // A problem beside it is still reported, still without a closing line.
    ReleaseInspection both = kSlow;
    both.values[0] = Missing(u"APRSYS320_ENGXEQ");
    EXPECT_EQ(ToUtf8(FormatReport(both)),
              "Checking Version 8.6\r\n"
              "APRSYS320_ENGXEQ = D:\\gone Not a directory\r\n"
              "APRSYS320_GUI = \\\\srv\\aspen\\GUI Not checked: no answer within 10 s\r\n");
}

TEST(RunTool, OnceTheReportIsWrittenNothingChangesItsStatus) {
    // Encoding the explaining line runs out of memory after the report went
    // out: the report's status stands and no second status line follows.
    for (const auto& [arguments, status, firstWord] :
         {std::tuple{std::vector<std::u16string_view>{u"8.6"}, kExitProblem, "Checking"},
          std::tuple{std::vector<std::u16string_view>{u"--format", u"nagios", u"8.6"}, kNagiosCritical,
                     "TALLISK CRITICAL"}}) {
        FakeConsoleHost host;
        host.errorWriteRunsOutOfMemory = true;
        const FakeSystemAccess machine;
        EXPECT_EQ(RunTool(arguments, machine, host), status);
        const std::string out = ToUtf8(host.out);
        EXPECT_EQ(out.rfind(firstWord, 0), 0u) << out;
        EXPECT_EQ(out.find("UNKNOWN"), std::string::npos) << out;
    }
}

TEST(EncodeUtf8Part, FillsWholeCharactersOnlyAndAgreesWithTheWholeEncoding) {
    const std::u16string text = u"a\u00e9\u20ac\U0001F600" + std::u16string(1, char16_t(0xD800)) + u"z";
    for (std::size_t capacity = 4; capacity <= 16; ++capacity) {
        std::u16string_view rest = text;
        std::string joined;
        std::vector<char> piece(capacity);
        while (!rest.empty()) {
            const std::size_t used = EncodeUtf8Part(rest, piece.data(), capacity);
            ASSERT_GT(used, 0u);
            ASSERT_LE(used, capacity);
            joined.append(piece.data(), used);
        }
        EXPECT_EQ(joined, EncodeUtf8(text)) << capacity;
    }
}
