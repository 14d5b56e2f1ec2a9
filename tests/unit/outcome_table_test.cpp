// Every kind of run outcome against every output form: each form says the
// one verdict and names every cause behind it, so that nothing left
// unchecked can read as a pass anywhere. With TALLISK_CONTRACT_FOLDER set,
// the JSON and JUnit documents are written there too, for the contracts
// check (tests/contracts) to validate against their schemas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "formats/output_format.h"
#include "inspections.h"
#include "run/check_run.h"
#include "model/run_outcome.h"
#include "utf8.h"

namespace {

// One cause of a verdict, as each form names it.
struct Cause {
    std::string text;
    std::string json;
    std::string nagios;
    std::string prometheus;
    std::string junit;
};

const Cause kProblem{"APRSYS300_ENG = D:\\gone Not a directory", "\"detail\": \"missing\", \"error\": 3",
                     "8.4: 1 problem", "tallisk_release_problem{release=\"8.4\",code=\"300\"} 1",
                     "<failure type=\"problem\" message=\"1 problem\">"};
const Cause kUnanswered{"APRSYS320_GUI = \\\\srv\\aspen\\GUI Not checked: no answer within 8 s",
                        "\"state\": \"not checked\", \"path\": \"\\\\\\\\srv\\\\aspen\\\\GUI\", \"detail\": \"timed out\"",
                        "1 folder query got no answer in time (8.6: APRSYS320_GUI)", "tallisk_values_not_checked 1",
                        "message=\"1 folder query got no answer in time\""};
const Cause kUnknownRecord{"Setup record ASPENPLUS390 (32-bit view) is of a release this tool does not know",
                           "{\"code\": 390, \"view\": 32, ",
                           "setup record ASPENPLUS390 (32-bit view) of a release this tool does not know",
                           "tallisk_unknown_records 1", "name=\"ASPENPLUS390 (32-bit view)\""};
const Cause kUnreadableList{"(32-bit view) could not be listed (error 1015): not checked",
                            "\"recordList\": {\"state\": \"unreadable\", \"error\": 1015, \"view\": 32}",
                            "the list of setup records (32-bit view) could not be read (error 1015)",
                            "tallisk_record_list_error 1015",
                            "message=\"the list of setup records (32-bit view) could not be read (error 1015)\""};
const Cause kHelperNotStarted{"APRSYS280_GUI = C:\\B Not checked: the folder helper could not start (error 1450)",
                              "\"detail\": \"helper not started\", \"error\": 1450",
                              "the folder helper could not start (error 1450): 1 folder query not made (8.2: APRSYS280_GUI)",
                              "tallisk_values_not_checked 1",
                              "message=\"1 folder query not made: the folder helper could not start\""};
const Cause kNoHelperPlace{
    "APRSYS280_GUI = C:\\B Not checked: four folder helpers of earlier runs still wait for a file server",
    "\"state\": \"not checked\", \"path\": \"C:\\\\B\", \"detail\": \"too many helpers\"}",
    "four folder helpers of earlier runs still wait for a file server: 1 folder query not made (8.2: APRSYS280_GUI)",
    "tallisk_values_not_checked 1",
    "message=\"1 folder query not made: four folder helpers of earlier runs still wait\""};

const ReleaseInspection kSound = SoundRelease();
const ReleaseInspection kBroken = BrokenRelease();
const ReleaseInspection kSlow = SlowRelease(8);
const ReleaseInspection kHelperless = Release(u"8.2", 280, {Ok(u"APRSYS280_ENGXEQ"), Ok(u"APRSYS280_ENG"),
                                                            NotAsked(u"APRSYS280_GUI"), Ok(u"ASPENPLUS280_GUIFORMS")});
const ReleaseInspection kPlaceless = Release(
    u"8.2", 280,
    {Ok(u"APRSYS280_ENGXEQ"), Ok(u"APRSYS280_ENG"),
     Value(u"APRSYS280_GUI", ValueState::NotChecked, u"C:\\B", ValueDetail::NoHelperPlace, kTypeString),
     Ok(u"ASPENPLUS280_GUIFORMS")});
const UnknownRecord kLater{390, 32, KeyPathFor(390)};

struct Row {
    const char* name;  // also the documents' file names
    std::vector<ReleaseInspection> releases;
    std::vector<UnknownRecord> unknownRecords;
    std::optional<std::uint32_t> recordListError;
    Verdict verdict;
    std::vector<const Cause*> causes;
};

const Row kRows[] = {
    {"sound", {kSound}, {}, {}, Verdict::Ok, {}},
    {"problem", {kSound, kBroken}, {}, {}, Verdict::Problem, {&kProblem}},
    {"value-without-answer", {kSound, kSlow}, {}, {}, Verdict::NotChecked, {&kUnanswered}},
    {"helper-not-started", {kSound, kHelperless}, {}, {}, Verdict::NotChecked, {&kHelperNotStarted}},
    {"no-helper-place", {kSound, kPlaceless}, {}, {}, Verdict::NotChecked, {&kNoHelperPlace}},
    {"unknown-record", {kSound}, {kLater}, {}, Verdict::NotChecked, {&kUnknownRecord}},
    {"unreadable-record-list", {kSound}, {}, 1015, Verdict::NotChecked, {&kUnreadableList}},
    {"mix", {kBroken, kSlow}, {kLater}, 1015, Verdict::Problem, {&kProblem, &kUnanswered, &kUnknownRecord, &kUnreadableList}},
};

// How each form says the verdict.
struct VerdictWords {
    int status;
    const char* json;
    const char* nagios;
    int nagiosStatus;
    const char* prometheus;
};

VerdictWords WordsFor(Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok:
        return {0, "\"verdict\": \"ok\"", "TALLISK OK - ", 0, "\ntallisk_verdict 0\n"};
    case Verdict::NotChecked:
        return {4, "\"verdict\": \"not checked\"", "TALLISK WARNING - ", 1, "\ntallisk_verdict 1\n"};
    case Verdict::Problem:
        break;
    }
    return {1, "\"verdict\": \"problem\"", "TALLISK CRITICAL - ", 2, "\ntallisk_verdict 2\n"};
}

void KeepForContracts(const std::string& name, const std::string& document) {
    if (const char* folder = std::getenv("TALLISK_CONTRACT_FOLDER")) {
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << document;
    }
}

}  // namespace

TEST(OutcomeTable, EveryFormGivesTheOneVerdictAndNamesEveryCause) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RunOutcome outcome;
        outcome.inspections = row.releases;
        outcome.unknownRecords = row.unknownRecords;
        outcome.recordListError = row.recordListError;
        ASSERT_EQ(VerdictOf(outcome), row.verdict);
        Command command;
        const RunReport report{command, outcome, row.verdict, u"WS-0042", {2026, 12, 16, 7, 0, 4}, 1250};
        const VerdictWords words = WordsFor(row.verdict);

        const std::string text = ToUtf8(TextOutput(report));
        const std::string json = ToUtf8(JsonOutput(report));
        const std::string nagios = ToUtf8(NagiosOutput(report));
        const std::string prometheus = ToUtf8(PrometheusOutput(report));
        const std::string junit = ToUtf8(JunitOutput(report));
        KeepForContracts(std::string(row.name) + ".json", json);
        KeepForContracts(std::string(row.name) + ".xml", junit);

        EXPECT_EQ(StatusFor(OutputFormat::Text, row.verdict), words.status);
        EXPECT_NE(json.find(words.json), std::string::npos) << json;
        EXPECT_EQ(nagios.rfind(words.nagios, 0), 0u) << nagios;
        EXPECT_EQ(StatusFor(OutputFormat::Nagios, row.verdict), words.nagiosStatus);
        EXPECT_NE(prometheus.find(words.prometheus), std::string::npos) << prometheus;
        // JUnit: a failure exactly when there is a problem, an error exactly
        // when something was not checked.
        const bool unchecked = outcome.UncheckedCount() > 0;
        EXPECT_EQ(junit.find(" failures=\"0\"") == std::string::npos, row.verdict == Verdict::Problem) << junit;
        EXPECT_EQ(junit.find(" errors=\"0\"") == std::string::npos, unchecked) << junit;
        // The monitoring line's count agrees with its status.
        EXPECT_EQ(nagios.find(" unchecked=0;") == std::string::npos, unchecked) << nagios;

        for (const Cause* cause : row.causes) {
            EXPECT_NE(text.find(cause->text), std::string::npos) << text;
            EXPECT_NE(json.find(cause->json), std::string::npos) << json;
            EXPECT_NE(nagios.find(cause->nagios), std::string::npos) << nagios;
            EXPECT_NE(prometheus.find(cause->prometheus), std::string::npos) << prometheus;
            EXPECT_NE(junit.find(cause->junit), std::string::npos) << junit;
        }
    }
}
