// The Prometheus and JUnit forms of a run, the XML text rule, and --output:
// the report file replaced whole or not at all.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "console_runs.h"
#include "run/check_run.h"
#include "run/command_line.h"
#include "fake_console_host.h"
#include "fake_system_access.h"
#include "host/output_file.h"
#include "inspections.h"
#include "formats/output_format.h"
#include "release_catalogue.h"
#include "run/tool_run.h"
#include "utf8.h"
#include "identity/version.h"
#include "formats/xml_text.h"

namespace {

// 7.2 sound; 7.3 with a folder gone whose stored text would break any line
// or label it reached; 8.6 with a folder that gave no answer.
RunOutcome MixedOutcome() {
    RunOutcome outcome;
    // Between them the three releases reach each result the formats tell apart: 7.2 passes, 7.3
    // has two problems (a value missing from the registry and a path that is not a directory), and
    // 8.6 has one folder unanswered and no problem. The verdict comes out as 2, because a problem
    // outranks a value not checked.
    outcome.inspections = {
        Release(u"7.2", 240, {Ok(u"APRSYS240_ENGXEQ"), Ok(u"APRSYS240_ENG"), Ok(u"APRSYS240_GUI"),
                              Ok(u"ASPENPLUS240_GUIFORMS")}),
        Release(u"7.3", 250,
                {Ok(u"APRSYS250_ENGXEQ"),
                 Value(u"APRSYS250_ENG", ValueState::NotFound, u"", ValueDetail::ValueMissing, kTypeString),
                 Value(u"APRSYS250_GUI", ValueState::NotADirectory, u"D:\\x\" y} 1\n<]]>&", ValueDetail::Missing,
                       kTypeString),
                 Ok(u"ASPENPLUS250_GUIFORMS")}),
        Release(u"8.6", 320, {Ok(u"APRSYS320_ENGXEQ"), Ok(u"APRSYS320_ENG"),
                              Unanswered(u"APRSYS320_GUI", u"\\\\srv\\GUI", 10), Ok(u"ASPENPLUS320_GUIFORMS")}),
    };
    // A record of release 390 in the 32-bit view, which the tool does not know. It adds 1 to the
    // unknown records metric and a fourth test case to the JUnit suite.
    outcome.unknownRecords = {{390, 32, KeyPathFor(390)}};
    return outcome;
}

// The tests below expect this moment as 1797393906 in Prometheus and as 2026-12-16T04:05:06 in
// JUnit, so a change here must be carried into those texts.
const UtcTime kCheckedAt{2026, 12, 16, 4, 5, 6};

// Renders an outcome with one of the report writers and gives the result as UTF-8. The time and
// the duration are fixed, so whole reports can be compared as text; the 2045 ms show up as
// time="2.045" in JUnit. A computer of nullopt stands for a name that could not be had, and
// releasesNamed for a run whose command line named its releases.
std::string Written(std::u16string (*writer)(const RunReport&), const RunOutcome& outcome,
                    std::optional<std::u16string> computer = u"WS-0042", bool releasesNamed = false) {
    // The verdict is worked out from the outcome by VerdictOf and not passed in, so the tests that
    // look at a verdict check that step too.
    Command command;
    command.releasesNamed = releasesNamed;
    const RunReport report{command, outcome, VerdictOf(outcome), std::move(computer), kCheckedAt, 2045};
    return ToUtf8(writer(report));
}

}  // namespace

// Each row pins one rule of the calendar arithmetic. The two rows of 2000 lie 43200 seconds apart,
// from noon on 29 February to midnight on 1 March, which holds only if that day exists. The rows
// before 1970 need negative results, so the day count must round down and not towards zero.
TEST(SecondsSince1970, CountsGregorianDaysWithoutATimeZone) {
    const struct {
        UtcTime time;
        std::int64_t seconds;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{2000, 2, 29, 12, 0, 0}, 951825600},  // a leap day of a century divisible by 400
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2024, 2, 29, 23, 59, 59}, 1709251199},
        {{2026, 12, 16, 4, 5, 6}, 1797393906},
        {{2038, 1, 19, 3, 14, 8}, 2147483648},  // past 32 bits
        {{2100, 3, 1, 0, 0, 0}, 4107542400},    // 2100 has no leap day
        {{1601, 1, 1, 0, 0, 0}, -11644473600},  // where Windows file times start
    };
    // The time is streamed in ISO form so that a failure tells which row it came from.
    for (const auto& c : cases) EXPECT_EQ(SecondsSince1970(c.time), c.seconds) << ToUtf8(Iso8601(c.time));
}

// The whole text is compared, so the order of metrics and samples and the final line feed count as
// well. APRSYS320_GUI got no answer: it has no tallisk_value_ok sample, adds 1 to
// tallisk_values_not_checked and leaves the problem sample of 8.6 at 0. The labels carry value
// names and not stored paths, so the awkward path of 7.3 appears nowhere.
TEST(PrometheusOutput, GivesEveryMetricWithHelpAndTypeInLfLines) {
    EXPECT_EQ(Written(PrometheusOutput, MixedOutcome()),
              "# HELP tallisk_verdict The run's verdict: 0 ok, 1 not checked, 2 problem.\n"
              "# TYPE tallisk_verdict gauge\n"
              "tallisk_verdict 2\n"
              "# HELP tallisk_release_problem 1 when the release's report block has a problem line, else 0.\n"
              "# TYPE tallisk_release_problem gauge\n"
              "tallisk_release_problem{release=\"7.2\",code=\"240\"} 0\n"
              "tallisk_release_problem{release=\"7.3\",code=\"250\"} 1\n"
              "tallisk_release_problem{release=\"8.6\",code=\"320\"} 0\n"
              "# HELP tallisk_release_installed 1 when the release's setup record key opens, else 0.\n"
              "# TYPE tallisk_release_installed gauge\n"
              "tallisk_release_installed{release=\"7.2\",code=\"240\"} 1\n"
              "tallisk_release_installed{release=\"7.3\",code=\"250\"} 1\n"
              "tallisk_release_installed{release=\"8.6\",code=\"320\"} 1\n"
              "# HELP tallisk_value_ok 1 when the recorded value names an existing folder, else 0 (no sample when not "
              "checked).\n"
              "# TYPE tallisk_value_ok gauge\n"
              "tallisk_value_ok{release=\"7.2\",code=\"240\",value=\"APRSYS240_ENGXEQ\"} 1\n"
              "tallisk_value_ok{release=\"7.2\",code=\"240\",value=\"APRSYS240_ENG\"} 1\n"
              "tallisk_value_ok{release=\"7.2\",code=\"240\",value=\"APRSYS240_GUI\"} 1\n"
              "tallisk_value_ok{release=\"7.2\",code=\"240\",value=\"ASPENPLUS240_GUIFORMS\"} 1\n"
              "tallisk_value_ok{release=\"7.3\",code=\"250\",value=\"APRSYS250_ENGXEQ\"} 1\n"
              "tallisk_value_ok{release=\"7.3\",code=\"250\",value=\"APRSYS250_ENG\"} 0\n"
              "tallisk_value_ok{release=\"7.3\",code=\"250\",value=\"APRSYS250_GUI\"} 0\n"
              "tallisk_value_ok{release=\"7.3\",code=\"250\",value=\"ASPENPLUS250_GUIFORMS\"} 1\n"
              "tallisk_value_ok{release=\"8.6\",code=\"320\",value=\"APRSYS320_ENGXEQ\"} 1\n"
              "tallisk_value_ok{release=\"8.6\",code=\"320\",value=\"APRSYS320_ENG\"} 1\n"
              "tallisk_value_ok{release=\"8.6\",code=\"320\",value=\"ASPENPLUS320_GUIFORMS\"} 1\n"
              "# HELP tallisk_unknown_records Number of setup records of releases this tool does not know.\n"
              "# TYPE tallisk_unknown_records gauge\n"
              "tallisk_unknown_records 1\n"
              "# HELP tallisk_values_not_checked Number of recorded folders left unchecked: no answer to their query in time, or the folder helper could not start.\n"
              "# TYPE tallisk_values_not_checked gauge\n"
              "tallisk_values_not_checked 1\n"
              "# HELP tallisk_record_list_error The Windows error that kept the setup records from being listed, 0 "
              "when they were listed.\n"
              "# TYPE tallisk_record_list_error gauge\n"
              "tallisk_record_list_error 0\n"
              "# HELP tallisk_last_check_timestamp_seconds When the check ran, in seconds since 1970 (UTC).\n"
              "# TYPE tallisk_last_check_timestamp_seconds gauge\n"
              "tallisk_last_check_timestamp_seconds 1797393906\n");
}

// A metric without samples loses its HELP and TYPE lines too: the searches for the bare names
// would find those lines if they were still written.
TEST(PrometheusOutput, ARunThatCheckedNoReleaseLeavesOutTheMetricsWithoutSamples) {
    const std::string text = Written(PrometheusOutput, RunOutcome{});
    EXPECT_EQ(text.find("tallisk_release_"), std::string::npos) << text;
    EXPECT_EQ(text.find("tallisk_value_ok"), std::string::npos) << text;
    // The line feed in front ties the match to the start of a sample line, since the HELP and TYPE
    // lines hold the same metric name further in.
    EXPECT_NE(text.find("\ntallisk_verdict 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ntallisk_unknown_records 0\n"), std::string::npos) << text;
    // Values not checked leave their release's other samples in place.
    RunOutcome allUnanswered;
    allUnanswered.inspections = {Release(u"8.6", 320, {})};
    // Fills the release with each value name the tool knows, all unanswered. There are four of
    // them, which is the count expected below; a new name format would change that number.
    for (const std::u16string& format : ValueNameFormats()) {
        allUnanswered.inspections[0].values.push_back(Unanswered(FormatWithCode(format, 320), u"\\\\srv\\x", 10));
    }
    const std::string unanswered = Written(PrometheusOutput, allUnanswered);
    EXPECT_EQ(unanswered.find("tallisk_value_ok"), std::string::npos) << unanswered;
    EXPECT_NE(unanswered.find("\ntallisk_values_not_checked 4\n"), std::string::npos) << unanswered;
    // Verdict 1, not checked: folders without an answer do not amount to a problem, but they keep
    // the run from being ok.
    EXPECT_NE(unanswered.find("\ntallisk_verdict 1\n"), std::string::npos) << unanswered;
}

// An error of 0 would claim that the records were listed. A run with named releases does not read
// the list, so it must leave the metric out altogether and not report 0.
TEST(PrometheusOutput, GivesTheRecordListsErrorOnlyWhenTheRunReadsTheList) {
    RunOutcome unlisted;
    unlisted.recordListError = 1015;
    EXPECT_NE(Written(PrometheusOutput, unlisted).find("\ntallisk_record_list_error 1015\n"), std::string::npos);
    EXPECT_NE(Written(PrometheusOutput, RunOutcome{}).find("\ntallisk_record_list_error 0\n"), std::string::npos);
    EXPECT_EQ(Written(PrometheusOutput, RunOutcome{}, u"WS-0042", true).find("tallisk_record_list_error"),
              std::string::npos);
}

TEST(PrometheusOutput, EscapesLabelValuesAsTheTextFormatRequires) {
    RunOutcome outcome;
    outcome.inspections = {Release(u"a\"b\\c\nd", 7, {}, /*keyOpened=*/false)};
    const std::string text = Written(PrometheusOutput, outcome);
    EXPECT_NE(text.find("tallisk_release_installed{release=\"a\\\"b\\\\c\\nd\",code=\"7\"} 0\n"), std::string::npos)
        << text;
}

// The rows differ between content and attributes where an XML parser would alter the text. It
// turns CR LF into LF everywhere, so CR is written as &#13; in both. In attributes it also turns
// tabs and line feeds into spaces, so there they become &#9; and &#10;, and the double quote that
// would end the value becomes &quot;. Escaping each > keeps ]]> out of content, where XML forbids
// it.
TEST(XmlText, KeepsWhatXmlCarriesAndShowsTheRestAsReplacementCharacters) {
    const std::u16string lone(1, char16_t(0xD800));
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    // The row of control characters gives its length of 7 because it starts with a NUL, which
    // would otherwise end the string at once and leave nothing to test.
    const struct {
        std::u16string text;
        std::string content;
        std::string attribute;
    } cases[] = {
        {u"plain 7.3", "plain 7.3", "plain 7.3"},
        {u"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'", "a&amp;b&lt;c&gt;d&quot;e'"},
        {u"x]]>y", "x]]&gt;y", "x]]&gt;y"},
        {u"l1\r\nl2\tz", "l1&#13;\nl2\tz", "l1&#13;&#10;l2&#9;z"},
        {std::u16string(u"\0\x01\x08\x0b\x0c\x0e\x1f", 7), r + r + r + r + r + r + r, ""},
        {u"\x7f\u0085\ud7ff\ue000\ufffd", "\x7f\xC2\x85\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD", ""},
        {u"\ufffe\uffff", r + r, ""},
        {u"\U0001F600", "\xF0\x9F\x98\x80", ""},
        {lone + u"a", r + "a", ""},
        {u"a" + std::u16string(1, char16_t(0xDC00)) + lone, "a" + r + r, ""},
    };
    for (const auto& c : cases) {
        // An empty attribute column: the same as the content.
        std::u16string content = u"<";
        // Both outputs start with one character already in place, which shows that the functions
        // append to the string and do not overwrite it.
        AppendXmlContent(content, c.text);
        std::u16string attribute = u"\"";
        AppendXmlAttribute(attribute, c.text);
        EXPECT_EQ(ToUtf8(content), "<" + c.content) << ToUtf8(c.text);
        EXPECT_EQ(ToUtf8(attribute), "\"" + (c.attribute.empty() ? c.content : c.attribute)) << ToUtf8(c.text);
    }
}

// Four cases: three releases and the unknown record. 7.3 is the one failure; 8.6 and the record of
// 390 are the two errors. The line feed inside the stored path of 7.3 becomes U+FFFD, so that
// value stays on one line, while the report's own CR LF line ends are kept as &#13; and a line
// feed.
TEST(JunitOutput, ACaseForEachReleaseFailedByAProblemAndInErrorWhenNotChecked) {
    EXPECT_EQ(Written(JunitOutput, MixedOutcome()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuite name=\"tallisk\" hostname=\"WS-0042\" timestamp=\"2026-12-16T04:05:06\" tests=\"4\" "
              "failures=\"1\" errors=\"2\" skipped=\"0\" time=\"2.045\">\n"
              "  <properties>\n"
              "    <property name=\"tallisk-check.version\" value=\"" TALLISK_CHECK_VERSION_TEXT "\"/>\n"
              "  </properties>\n"
              "  <testcase classname=\"tallisk.WS-0042\" name=\"7.2\" time=\"0\"/>\n"
              "  <testcase classname=\"tallisk.WS-0042\" name=\"7.3\" time=\"0\">\n"
              "    <failure type=\"problem\" message=\"2 problems\">Checking Version 7.3&#13;\n"
              "APRSYS250_ENG not found in registry&#13;\n"
              "APRSYS250_GUI = D:\\x\" y} 1\xEF\xBF\xBD&lt;]]&gt;&amp; Not a directory&#13;\n"
              "</failure>\n"
              "  </testcase>\n"
              "  <testcase classname=\"tallisk.WS-0042\" name=\"8.6\" time=\"0\">\n"
              "    <error type=\"not checked\" message=\"1 folder query got no answer in time\">"
              "Checking Version 8.6&#13;\n"
              "APRSYS320_GUI = \\\\srv\\GUI Not checked: no answer within 10 s&#13;\n"
              "</error>\n"
              "  </testcase>\n"
              "  <testcase classname=\"tallisk.WS-0042\" name=\"ASPENPLUS390 (32-bit view)\" time=\"0\">\n"
              "    <error type=\"not checked\" message=\"setup record of a release this tool does not know\">"
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS390\\Destinations (32-bit view)"
              "</error>\n"
              "  </testcase>\n"
              "  <system-out/>\n"
              "  <system-err/>\n"
              "</testsuite>\n");
}

// The milliseconds are padded to three digits: 7 must give 0.007 and not 0.7. A whole day gives
// 86400.000, without grouping or an exponent.
TEST(JunitOutput, TheSuitesTimeIsTheRunsDurationInDecimalSeconds) {
    for (const auto& [milliseconds, time] : {std::pair{0u, "time=\"0.000\""}, std::pair{7u, "time=\"0.007\""},
                                             std::pair{8250u, "time=\"8.250\""}, std::pair{86400000u, "time=\"86400.000\""}}) {
        Command command;
        const RunOutcome outcome;
        const RunReport report{command, outcome, Verdict::Ok, u"WS-0042", kCheckedAt, milliseconds};
        const std::string xml = ToUtf8(JunitOutput(report));
        // The skipped attribute in front of the time ties the match to the suite, because the test
        // cases have time attributes of their own.
        EXPECT_NE(xml.find(std::string("skipped=\"0\" ") + time + ">\n"), std::string::npos) << xml;
    }
    // The run's time is the deadline's own: the time spent before the run
    // started, then the tick count, which no clock change moves.
    FakeConsoleHost host;
    // These 2250 ms were spent before the run started, and the suite's time must include them. The
    // fake clock adds nothing during the run, hence exactly 2.250.
    host.spentAtStart = 2250;
    const FakeSystemAccess machine;
    // The fake machine has nothing installed, so the named release 7.2 is a problem and the exit
    // status says so.
    EXPECT_EQ(RunTool({u"--format", u"junit", u"7.2"}, machine, host), kExitProblem);
    EXPECT_NE(ToUtf8(host.out).find(" time=\"2.250\">"), std::string::npos) << ToUtf8(host.out);
}

// A run that found nothing to check still gives one passing case, whose name says why. A run that
// could not look gives an error case in its place, so it does not read as a pass.
TEST(JunitOutput, NeverAnEmptySuiteAndNothingLeftUncheckedPasses) {
    // Without a computer name the host becomes localhost, and the class name is plain tallisk
    // without a dot and a name after it.
    const std::string none = Written(JunitOutput, RunOutcome{}, std::nullopt);
    EXPECT_NE(none.find("<testsuite name=\"tallisk\" hostname=\"localhost\" timestamp=\"2026-12-16T04:05:06\" "
                        "tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"0\" time=\"2.045\">\n"),
              std::string::npos)
        << none;
    EXPECT_NE(none.find("  <testcase classname=\"tallisk\" name=\"no known release is installed\" time=\"0\"/>\n"
                        "  <system-out/>\n"
                        "  <system-err/>\n"
                        "</testsuite>\n"),
              std::string::npos)
        << none;
    // With releases named on the command line the same empty outcome means something else, so the
    // case has another name.
    EXPECT_NE(Written(JunitOutput, RunOutcome{}, u"WS-0042", true)
                  .find("name=\"none of the named releases is installed\" time=\"0\"/>"),
              std::string::npos);

    // The list of records could not be read in the 64-bit view. The count stays at one test: the
    // error case replaces the passing placeholder and does not stand beside it.
    RunOutcome unlisted;
    unlisted.recordListError = 5;
    unlisted.recordListView = 64;
    const std::string error = Written(JunitOutput, unlisted);
    EXPECT_NE(error.find("tests=\"1\" failures=\"0\" errors=\"1\""), std::string::npos) << error;
    EXPECT_NE(error.find("<testcase classname=\"tallisk.WS-0042\" name=\"setup records\" time=\"0\">\n"
                         "    <error type=\"not checked\" message=\"the list of setup records (64-bit view) could "
                         "not be read (error 5)\">"),
              std::string::npos)
        << error;

    // A problem outranks a folder without an answer in the same release.
    RunOutcome both;
    // The key that did not open is the one problem and the folder without an answer is the other
    // finding. The release becomes a failure and not an error, and its message still mentions
    // both.
    both.inspections = {Release(u"8.6", 320, {Unanswered(u"APRSYS320_ENGXEQ", u"\\\\s\\x", 10)}, /*keyOpened=*/false)};
    const std::string failed = Written(JunitOutput, both);
    EXPECT_NE(failed.find("<failure type=\"problem\" message=\"1 problem; 1 folder query got no answer in time\">"),
              std::string::npos)
        << failed;
}

namespace {

// Files in memory, with failures to order, and the clock of the deadline
// they are replaced by: its time is up from a chosen step of the log on.
class FakeFileAccess final : public FileAccess, public RunClock {
public:
    // Creates a file and refuses a path that is already taken, whether by a file or a folder. The
    // second member of the result says whether a file was created. It is true even when the write
    // fails, because half the text is then left behind for the caller to remove. Written is a type
    // inherited from a base class here, not the function above.
    Written WriteNew(const std::u16string& path, std::u16string_view text) override {
        log.push_back("write " + ToUtf8(path));
        if (createError) return {createError, false};
        if (files.count(path) || folders.count(path)) return {80, false};  // ERROR_FILE_EXISTS
        files[path] = writeError ? text.substr(0, text.size() / 2) : text;
        return {writeError, true};
    }
    // Each call uses up one entry of moveErrors, and an entry of 0 lets the move through. With
    // {32, 5, 32, 0} three moves fail and the fourth succeeds. Once the list is empty, moves are
    // no longer made to fail.
    std::uint32_t MoveReplacing(const std::u16string& from, const std::u16string& to) override {
        log.push_back("move");
        if (!moveErrors.empty()) {
            const std::uint32_t error = moveErrors.front();
            // With keepFailing the last entry stays in the list, so that error comes back on each
            // later move however often the caller retries.
            if (moveErrors.size() > 1 || !keepFailing) moveErrors.erase(moveErrors.begin());
            if (error) return error;
        }
        // Access denied is also what a reader of the file can cause. The error alone does not tell
        // the two apart, so IsFolder is there to ask.
        if (folders.count(to)) return kErrorAccessDenied;
        // at() throws when the source was never written, so a move without its temporary fails the
        // test instead of making an empty file.
        files[to] = files.at(from);
        files.erase(from);
        return 0;
    }
    // A refused delete leaves the file in place, and 2 (ERROR_FILE_NOT_FOUND) says there was
    // nothing to delete. ReplaceWhole meets that 2 in an ordinary run, when no old temporary
    // exists.
    std::uint32_t Delete(const std::u16string& path) override {
        log.push_back("delete " + ToUtf8(path));
        if (heldOpen.count(path)) return kErrorSharingViolation;
        if (folders.count(path)) return kErrorAccessDenied;
        return files.erase(path) ? 0 : 2;
    }
    bool IsFolder(const std::u16string& path) override { return folders.count(path) > 0; }
    // The text is appended, so a report sent twice would show up doubled in devices.
    std::uint32_t WriteDevice(const std::u16string& path, std::u16string_view text) override {
        log.push_back("device " + ToUtf8(path));
        devices[path] += text;
        return 0;
    }
    // Adds up the pauses without moving the clock. Waiting therefore never uses up the deadline in
    // these tests; timeUpAt alone does that.
    void Pause(std::uint32_t milliseconds) override { paused += milliseconds; }
    std::uint32_t MillisecondsSinceStart() const override { return 0; }
    // The reading is logged before the log is measured, so it counts as an entry itself. With
    // timeUpAt at 1 the first logged reading already returns 3600000 ms, an hour, far past the
    // one-second deadline.
    std::uint32_t Ticks() const override {
        if (!started) return 0;
        log.push_back("time");
        return timeUpAt != 0 && log.size() >= timeUpAt ? 3600000 : 0;
    }

    std::map<std::u16string, std::u16string> files;
    std::map<std::u16string, std::u16string> devices;  // what each was sent
    // Files that another process has open: Delete refuses them, while a move takes no notice of
    // this set. Errors of a move are ordered through moveErrors.
    std::set<std::u16string> heldOpen;
    // Paths taken by folders. Creating a file there, moving one over it and deleting it are all
    // refused.
    std::set<std::u16string> folders;
    std::uint32_t createError = 0;
    // The write fails after half the text, with the file already created; createError fails before
    // there is a file.
    std::uint32_t writeError = 0;
    std::vector<std::uint32_t> moveErrors;  // one per move, in turn
    bool keepFailing = false;               // the last of moveErrors repeats forever
    std::uint32_t paused = 0;
    std::size_t timeUpAt = 0;  // the time is up from this entry of the log on (0: never)
    // Mutable because Ticks is const and still has to add its entry. The order of the entries is
    // what the tests compare and what timeUpAt counts.
    mutable std::vector<std::string> log;
    bool started = false;  // the deadline is set: the clock's readings are logged
};

const std::u16string kReport = u"C:\\col\\tallisk.prom";

// Replaces path with text by a deadline a second away, on the clock of files.
std::uint32_t ReplaceWhole(FakeFileAccess& files, const std::u16string& path, std::u16string_view text) {
    // The deadline must be built before started is set. A clock reading taken while it is built
    // then leaves no entry and returns 0, so entry 1 of the log is the first step of the
    // replacement itself.
    const Deadline deadline(files, 1);
    files.started = true;
    return ReplaceWhole(files, path, text, deadline);
}

}  // namespace

// Time is checked twice: before anything is touched, and again between the write and the move, so
// that a slow write cannot replace the file late. The delete comes even when there is no old
// temporary.
TEST(ReplaceWhole, WritesATemporaryBesideTheFileAndMovesItOver) {
    FakeFileAccess files;
    files.files[kReport] = u"old";
    EXPECT_EQ(ReplaceWhole(files, kReport, u"new"), 0u);
    // Comparing the whole map checks two things at once: the new text is in place and no temporary
    // is left beside it.
    EXPECT_EQ(files.files, (std::map<std::u16string, std::u16string>{{kReport, u"new"}}));
    EXPECT_EQ(files.log, (std::vector<std::string>{"time", "delete C:\\col\\tallisk.prom.tallisk-tmp",
                                                   "write C:\\col\\tallisk.prom.tallisk-tmp", "time", "move"}));
    EXPECT_EQ(files.paused, 0u);
}

TEST(ReplaceWhole, RemovesTheTemporaryThatAKilledRunLeftButNotOneInUse) {
    const std::u16string temporary = u"C:\\col\\tallisk.prom.tallisk-tmp";
    FakeFileAccess files;
    files.files[kReport] = u"old";
    files.files[u"C:\\col\\other.prom"] = u"other";
    files.files[temporary] = u"half a report";
    EXPECT_EQ(ReplaceWhole(files, kReport, u"new"), 0u);
    EXPECT_EQ(files.files, (std::map<std::u16string, std::u16string>{{kReport, u"new"},
                                                                      {u"C:\\col\\other.prom", u"other"}}));

    // A run still writing its report keeps it; this one then fails whole.
    files.files[temporary] = u"being written";
    files.heldOpen.insert(temporary);
    // The delete is refused because the temporary is held open, and creating it then fails with
    // 80, since the path is taken. That 80 is the error reported, not the sharing violation of the
    // delete.
    EXPECT_EQ(ReplaceWhole(files, kReport, u"newer"), 80u);
    EXPECT_EQ(files.files[kReport], u"new");
    EXPECT_EQ(files.files[temporary], u"being written");
}

// Errors 5, 32 and 33 can pass once another process lets go, so they are retried with a pause
// before each retry until the retries run out. The others end the attempt at once, with no pause.
TEST(ReplaceWhole, AFailureLeavesTheFileAsItWasAndNoTemporary) {
    const struct {
        const char* what;
        std::uint32_t createError;
        std::uint32_t writeError;
        std::vector<std::uint32_t> moveErrors;
        bool keepFailing;
        std::uint32_t error;
        std::uint32_t paused;
    } cases[] = {
        {"the folder is missing", 3, 0, {}, false, 3, 0},
        {"the disk is full", 0, 112, {}, false, 112, 0},
        {"a reader denies access throughout", 0, 0, {5}, true, 5, kReplaceRetries * kReplaceRetryPauseMs},
        {"a reader holds it throughout", 0, 0, {32}, true, 32, kReplaceRetries * kReplaceRetryPauseMs},
        {"a lock", 0, 0, {33}, true, 33, kReplaceRetries * kReplaceRetryPauseMs},
        {"the volume went away", 0, 0, {21}, false, 21, 0},
    };
    for (const auto& c : cases) {
        FakeFileAccess files;
        files.files[kReport] = u"old";
        files.createError = c.createError;
        files.writeError = c.writeError;
        files.moveErrors = c.moveErrors;
        // The row with error 21 leaves this false, so a second move would succeed. A wrong retry
        // would thus show as a result of 0 and a replaced file.
        files.keepFailing = c.keepFailing;
        EXPECT_EQ(ReplaceWhole(files, kReport, u"new"), c.error) << c.what;
        EXPECT_EQ(files.files, (std::map<std::u16string, std::u16string>{{kReport, u"old"}})) << c.what;
        EXPECT_EQ(files.paused, c.paused) << c.what;
    }
}

// A folder where the file or its temporary goes makes every run fail until
// it is removed: the error names which, at once and without retries.
TEST(ReplaceWhole, NamesAFolderInTheWay) {
    const std::u16string temporary = TemporaryFileFor(kReport);
    const struct {
        const char* what;
        std::u16string folder;
        std::uint32_t error;
    } cases[] = {
        {"the file is a folder", kReport, kErrorFileIsFolder},
        {"a folder where the temporary goes", temporary, kErrorFolderAtTemporary},
    };
    // On their own the fake's answers would be access denied for the first folder and file exists
    // for the second. The expected errors are more exact, because the user has to learn which
    // folder to remove.
    for (const auto& c : cases) {
        FakeFileAccess files;
        files.folders.insert(c.folder);
        EXPECT_EQ(ReplaceWhole(files, kReport, u"new"), c.error) << c.what;
        EXPECT_TRUE(files.files.empty()) << c.what;
        EXPECT_EQ(files.paused, 0u) << c.what;
    }
}

// Three moves fail and the fourth succeeds, so there are three pauses. The result is a plain 0: a
// retry that worked is not reported.
TEST(ReplaceWhole, WaitsForAReaderToLetGo) {
    FakeFileAccess files;
    files.files[kReport] = u"old";
    files.moveErrors = {32, 5, 32, 0};
    EXPECT_EQ(ReplaceWhole(files, kReport, u"new"), 0u);
    EXPECT_EQ(files.files, (std::map<std::u16string, std::u16string>{{kReport, u"new"}}));
    EXPECT_EQ(files.paused, 3 * kReplaceRetryPauseMs);
    // About a tenth of a second in all before it gives up.
    EXPECT_GE(kReplaceRetries * kReplaceRetryPauseMs, 90u);
    // The bounds keep the total wait long enough for a short read to end and short enough not to
    // hold up the run noticeably.
    EXPECT_LE(kReplaceRetries * kReplaceRetryPauseMs, 200u);
}

TEST(ReplaceWhole, AWriteThatEndsLateLeavesTheFileAsItWasAndNoTemporary) {
    // The log: time, delete, write, time, move, then per retry time, move.
    const struct {
        const char* what;
        // The entry of the log from which the clock says the time is up. At 4 the temporary is
        // already written and must be removed again. At 6 the first move has failed with 32 and
        // the reading before the retry ends the attempt.
        std::size_t timeUpAt;
        std::vector<std::uint32_t> moveErrors;
    } cases[] = {
        {"before anything", 1, {}},
        {"while writing", 4, {}},
        {"while a reader holds the file", 6, {32, 32, 32}},
    };
    // The last row has three failing moves and then none, so code that ignored the deadline would
    // get its move through and leave the new text in the file.
    for (const auto& c : cases) {
        FakeFileAccess files;
        files.files[kReport] = u"old";
        files.timeUpAt = c.timeUpAt;
        files.moveErrors = c.moveErrors;
        EXPECT_EQ(ReplaceWhole(files, kReport, u"new"), kErrorNotWithinDeadline) << c.what;
        EXPECT_EQ(files.files, (std::map<std::u16string, std::u16string>{{kReport, u"old"}})) << c.what;
    }
}

// The suffix goes after the extension, so a collector that picks up *.prom or *.json does not read
// a half-written report. Staying in the same folder lets the finished file be moved into place.
// The paths include a drive-relative one and one with a forward slash, which must be kept as they
// are.
TEST(TemporaryFileFor, SitsBesideTheFileAndMatchesNoCollectorsPattern) {
    for (const char16_t* path : {u"x.prom", u"C:\\c\\x.json", u"\\\\srv\\s\\x.prom", u"C:x.prom", u"d/x.prom"}) {
        EXPECT_EQ(TemporaryFileFor(path), path + std::u16string(u".tallisk-tmp"));
    }
}

// Every ordinary target, by its full path as GetFullPathNameW gives it: what
// is written, and where.
TEST(ReplaceWhole, EveryOrdinaryTarget) {
    // The suffix .tallisk-tmp has 12 units and a name may have 255, so 243 is the longest name
    // that takes it whole. A longer name is cut to 234 units, followed by ~ and eight hex digits:
    // 234 + 9 + 12 = 255.
    const std::u16string longName(255, u'n');
    const std::u16string longFolder = u"C:\\" + std::u16string(240, u'd') + u"\\";
    std::u16string deep = u"C:";
    while (deep.size() < 32000 - 11) deep += u"\\" + std::u16string(199, u'd');
    // The loop adds 200 units at a time and overshoots from 31802 to 32002, so the last folder
    // name is cut back to make room for the file name.
    deep.resize(32000 - 11);
    deep += u"\\tallisk.p";  // 32,000 units
    const struct {
        const char* what;
        std::u16string full;         // as GetFullPathNameW gives it
        std::u16string device;       // written directly, when a device
        std::u16string opened;       // else the file as opened
        std::u16string temporary;    // and its temporary
    } cases[] = {
        {"NUL", u"\\\\.\\NUL", u"\\\\.\\NUL", u"", u""},
        {"CON", u"\\\\.\\CON", u"\\\\.\\CON", u"", u""},
        {"nul.txt in a folder", u"\\\\.\\nul", u"\\\\.\\nul", u"", u""},
        {"COM1", u"\\\\.\\COM1", u"\\\\.\\COM1", u"", u""},
        {"a plain file", u"C:\\col\\x.prom", u"", u"C:\\col\\x.prom", u"C:\\col\\x.prom.tallisk-tmp"},
        {"a 243-unit name, the longest with the whole suffix", u"C:\\" + std::u16string(243, u'n'), u"",
         u"C:\\" + std::u16string(243, u'n'), u"C:\\" + std::u16string(243, u'n') + u".tallisk-tmp"},
        {"a 255-unit name", u"C:\\c\\" + longName, u"", u"\\\\?\\C:\\c\\" + longName,
         u"\\\\?\\C:\\c\\" + std::u16string(234, u'n') + u"~7f694629.tallisk-tmp"},
        {"a path just short of MAX_PATH with its temporary", longFolder + std::u16string(3, u'x'), u"",
         longFolder + std::u16string(3, u'x'), longFolder + u"xxx.tallisk-tmp"},
        {"one unit longer", longFolder + std::u16string(4, u'x'), u"", u"\\\\?\\" + longFolder + u"xxxx",
         u"\\\\?\\" + longFolder + u"xxxx.tallisk-tmp"},
        {"a long path on a share", u"\\\\srv\\s\\" + std::u16string(250, u'x'), u"",
         u"\\\\?\\UNC\\srv\\s\\" + std::u16string(250, u'x'),
         u"\\\\?\\UNC\\srv\\s\\" + std::u16string(234, u'x') + u"~9d5e284d.tallisk-tmp"},
        {"a 32,000-unit path", deep, u"", u"\\\\?\\" + deep, u"\\\\?\\" + deep + u".tallisk-tmp"},
    };
    for (const auto& c : cases) {
        FakeFileAccess files;
        const std::u16string opened = c.device.empty() ? OpenableForm(c.full) : c.full;
        EXPECT_EQ(IsDevicePath(c.full), !c.device.empty()) << c.what;
        EXPECT_EQ(ReplaceWhole(files, opened, u"new"), 0u) << c.what;
        // A device cannot be replaced by moving a file over it, so the text is written straight to
        // it and the checks on temporaries do not apply.
        if (!c.device.empty()) {
            EXPECT_EQ(files.devices, (std::map<std::u16string, std::u16string>{{c.device, u"new"}})) << c.what;
            EXPECT_TRUE(files.files.empty()) << c.what;  // no temporary
            continue;
        }
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(files.files, (std::map<std::u16string, std::u16string>{{c.opened, u"new"}})) << c.what;
        EXPECT_EQ(TemporaryFileFor(opened), c.temporary) << c.what;
        const std::u16string temporary = TemporaryFileFor(opened);
        // Measures the part after the last backslash, because the limit holds for each component
        // and not for the path as a whole.
        EXPECT_LE(temporary.size() - temporary.find_last_of(u'\\') - 1, kLongestComponentUnits) << c.what;
    }
}

TEST(TemporaryFileFor, ACutNameKeepsASurrogatePairWholeAndLongNamesApart) {
    // A pair across the cut (units 233 and 234) is left out whole.
    std::u16string name(233, u'n');
    // The emoji takes units 233 and 234 of the name. Keeping 234 units would leave its first half
    // alone at the end, so just 233 are kept.
    name += u"\U0001F600";
    name.resize(255, u'n');
    const std::u16string temporary = TemporaryFileFor(u"C:\\" + name);
    EXPECT_EQ(temporary.substr(0, 3 + 233), u"C:\\" + std::u16string(233, u'n'));
    EXPECT_EQ(temporary[3 + 233], u'~');
    // The two names differ in their last unit, which the cut removes. The digits after the tilde
    // must therefore depend on the whole name, or two reports would share one temporary.
    std::u16string other = name;
    other.back() = u'm';
    EXPECT_NE(TemporaryFileFor(u"C:\\" + other), temporary);
}

// The test goes by the full device path: a bare CON, a file C:\CON and a longer name such as CONX
// are not the console.
TEST(IsConsoleDevice, OnlyTheConsoleInAnyCase) {
    for (const char16_t* path : {u"\\\\.\\CON", u"\\\\.\\con", u"\\\\.\\Con"}) EXPECT_TRUE(IsConsoleDevice(path));
    for (const char16_t* path : {u"\\\\.\\NUL", u"\\\\.\\COM1", u"\\\\.\\CONX", u"C:\\CON", u"CON", u"\\\\?\\CON"}) {
        EXPECT_FALSE(IsConsoleDevice(path));
    }
}

namespace {

// What one run of the tool left behind: its exit status, both streams as UTF-8, and the host
// itself, which holds the files written.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
    FakeConsoleHost host;
};

// Takes the host by value, so a test can order a failure on its own copy first, and runs without
// one start from a fresh host.
ToolRun RunToolWith(const std::vector<std::u16string_view>& arguments, FakeConsoleHost host = {}) {
    const FakeSystemAccess machine;  // nothing installed: every release has a problem
    const int status = RunTool(arguments, machine, host);
    // Members in a braced list are initialised from left to right, so both streams are read before
    // the host is moved away. With the host placed first they would be read from a moved-from
    // object.
    return {status, ToUtf8(host.out), ToUtf8(host.err), std::move(host)};
}

}  // namespace

// Runs each command twice, with and without --output, and expects the file to hold exactly what
// standard output got otherwise. The status and standard error must not change either.
TEST(RunTool, OutputSendsTheReportToTheFileInPlaceOfStandardOutput) {
    for (const auto& [arguments, status] :
         {std::pair{std::vector<std::u16string_view>{u"--output", u"C:\\r\\last.txt", u"8.6"}, int{kExitProblem}},
          std::pair{std::vector<std::u16string_view>{u"--format=prometheus", u"--output=C:\\r\\last.txt"},
                    int{kExitProblem}},
          std::pair{std::vector<std::u16string_view>{u"--output", u"C:\\r\\last.txt", u"--format", u"nagios"},
                    int{kNagiosCritical}},
          std::pair{std::vector<std::u16string_view>{u"--installed", u"--format", u"junit", u"--output",
                                                     u"C:\\r\\last.txt"},
                    int{kExitNoProblem}}}) {
        std::vector<std::u16string_view> toStandardOutput;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == u"--output") {
                // Steps over the file name, which is an argument of its own in this form; the form
                // with an equals sign is a single argument.
                ++i;
            } else if (arguments[i].substr(0, 9) != u"--output=") {
                toStandardOutput.push_back(arguments[i]);
            }
        }
        const ToolRun plain = RunToolWith(toStandardOutput);
        const ToolRun run = RunToolWith(arguments);
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.status, plain.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, plain.err);
        // An ASSERT and not an EXPECT: with no file written, at() in the next line would throw.
        ASSERT_EQ(run.host.files.size(), 1u);
        EXPECT_EQ(ToUtf8(run.host.files.at(u"C:\\r\\last.txt")), plain.out);
    }
}

TEST(RunTool, OutputIsLeftAloneWithoutAVerdictAndAFileThatCannotBeReplacedExits3) {
    // A usage error, in either convention, writes no file.
    for (const std::vector<std::u16string_view>& arguments :
         {std::vector<std::u16string_view>{u"--output", u"x.txt", u"9.9"},
          {u"--output", u"x.txt", u"--format", u"nagios", u"--bogus"}}) {
        // 9.9 is not a release the tool knows, and --bogus is no option. The second command also
        // asks for nagios, where a usage error has a status of its own, so either status is
        // accepted.
        const ToolRun run = RunToolWith(arguments);
        EXPECT_TRUE(run.host.files.empty());
        EXPECT_TRUE(run.status == kExitUsage || run.status == kNagiosUnknown);
    }

    FakeConsoleHost missingFolder;
    missingFolder.fileFailure = 3;
    // The file name holds a line feed, which the message shows as a question mark so that it stays
    // on one line.
    const ToolRun text = RunToolWith({u"--output", u"C:\\gone\\x\n.prom", u"--format", u"prometheus"}, missingFolder);
    EXPECT_EQ(text.status, kExitFailure);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "tallisk-check: could not write \"C:\\gone\\x?.prom\" (error 3); the file is unchanged\r\n");

    // A folder in the way is named, and so is what to remove.
    for (const auto& [error, said] :
         {std::pair{kErrorFileIsFolder, "could not write \"C:\\r\\b.json\": it is a folder; the file is unchanged"},
          std::pair{kErrorFolderAtTemporary, "could not write \"C:\\r\\b.json\": the folder "
                                             "\"C:\\r\\b.json.tallisk-tmp\" stands where its temporary file goes; "
                                             "the file is unchanged"}}) {
        // The failure is ordered through the fake host, so this checks how the two errors are
        // worded; that they arise is tested with ReplaceWhole above.
        FakeConsoleHost folder;
        folder.fileFailure = error;
        const ToolRun run = RunToolWith({u"--json", u"--output", u"C:\\r\\b.json"}, folder);
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_EQ(run.err, std::string("tallisk-check: ") + said + "\r\n");
    }

    FakeConsoleHost diskFull;
    diskFull.fileFailure = FakeConsoleHost::kDiskFull;
    // The status line still goes to standard output, because that is where Nagios looks. Nagios
    // takes a | there as the start of performance data, so the one in the file name becomes a
    // slash; standard error keeps the name as given.
    const ToolRun nagios = RunToolWith({u"--format", u"nagios", u"--output", u"C:\\r\\x|y"}, diskFull);
    EXPECT_EQ(nagios.status, kNagiosUnknown);
    EXPECT_EQ(nagios.out,
              "TALLISK UNKNOWN - could not write \"C:\\r\\x/y\": There is not enough space on the disk. (error 112); "
              "the file is unchanged\n");
    EXPECT_EQ(nagios.err,
              "tallisk-check: could not write \"C:\\r\\x|y\": There is not enough space on the disk. (error 112); "
              "the file is unchanged\r\n");
}

TEST(HelpText, NamesTheNewFormatsAndOutput) {
    const std::string help = ToUtf8(HelpText());
    // The word is streamed so that a failure tells which one the help text lacks.
    for (const char* word : {"prometheus", "junit", "--output FILE"}) EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(ParseCommandLine, TakesTheNewFormatsAndOneOutputFile) {
    // An empty file name stands for standard output. The argument after --output is taken as its
    // value whatever it looks like, so in the last two rows --json does not change the format and
    // 8.6 does not name a release.
    const struct {
        std::vector<std::u16string_view> arguments;
        OutputFormat format;
        const char16_t* file;
    } accepted[] = {
        {{u"--format", u"prometheus"}, OutputFormat::Prometheus, u""},
        {{u"--format=junit"}, OutputFormat::Junit, u""},
        {{u"--output", u"C:\\x y\\a.prom", u"--format", u"prometheus"}, OutputFormat::Prometheus, u"C:\\x y\\a.prom"},
        {{u"--output=a.json", u"--json"}, OutputFormat::Json, u"a.json"},
        // A file may be named like an option or a release.
        {{u"--output", u"--json"}, OutputFormat::Text, u"--json"},
        {{u"--output", u"8.6"}, OutputFormat::Text, u"8.6"},
    };
    for (const auto& c : accepted) {
        const Command command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.action, Action::Check) << ToUtf8(command.error);
        EXPECT_EQ(command.format, c.format);
        EXPECT_EQ(command.outputFile, c.file);
        EXPECT_FALSE(command.releasesNamed);
    }
    // An empty name is refused in both forms, since it could not be told from a command without
    // --output. A second --output or --format is refused too, instead of one quietly winning over
    // the other.
    const struct {
        std::vector<std::u16string_view> arguments;
        const char* problem;
    } refused[] = {
        {{u"--output"}, "--output needs a file name"},
        {{u"--output="}, "--output needs a file name"},
        {{u"--output", u""}, "--output needs a file name"},
        {{u"--output", u"a", u"--output", u"b"}, "more than one --output"},
        {{u"--output", u"a", u"--help"}, "stray argument \"--output\" beside --help"},
        {{u"--format", u"prometheus", u"--format", u"junit"}, "more than one output format"},
    };
    for (const auto& c : refused) {
        const Command command = ParseCommandLine(c.arguments);
        EXPECT_EQ(command.action, Action::UsageError);
        EXPECT_EQ(ToUtf8(command.problem), c.problem);
    }
}
