// The run as a JUnit XML test suite, for pipelines that validate
// workstation images: a test case per release checked, failed when its
// report block has a problem, in error when something in it could not be
// checked. A setup record of an unknown release, and a list of records that
// could not be read, are test cases in error too, so that nothing left
// unchecked reads as a pass. The shape is the one strict readers validate
// against: every attribute they require, the tool's version as a property,
// the streams' elements (empty) after the cases, and the timestamp in UTC
// without a zone designator.
#include "formats/output_format.h"

#include "cause_words.h"
#include "text/joined_text.h"
#include "release_catalogue.h"
#include "formats/xml_text.h"
#include "identity/tool_identity.h"
#include "records/setup_records.h"

namespace {

// A release's message: its problems, then its folder queries without an
// answer, or never made when the run's folder helper could not start or
// found no place (why: the words for the run's unanswered queries).
std::u16string ReleaseMessage(const ReleaseInspection& inspection, std::string_view why) {
    std::u16string message;
    if (const int problems = inspection.ProblemCount()) {
        message.append(ProblemsCounted(static_cast<std::size_t>(problems)));
    }
    if (const int unanswered = inspection.NotCheckedCount()) {
        if (!message.empty()) message.append(u"; ");
        const std::u16string queries = CountedText(static_cast<std::size_t>(unanswered), kFolderQuery, kFolderQueries);
        message.append(Worded(why, {{}, queries}));
    }
    return message;
}

enum class CaseResult { Passed, Failure, Error };

// The test cases, counted as they are written.
struct Suite {
    std::u16string_view className;
    std::u16string cases;
    std::size_t tests = 0;
    std::size_t failures = 0;
    std::size_t errors = 0;

    void Add(std::u16string_view name, CaseResult result = CaseResult::Passed, std::u16string_view message = {},
             std::u16string_view text = {}) {
        ++tests;
        AppendAscii(cases, "  <testcase classname=\"");
        AppendXmlAttribute(cases, className);
        AppendAscii(cases, "\" name=\"");
        AppendXmlAttribute(cases, name);
        // The folders of all releases are awaited together: the time of any
        // one of them cannot be told apart.
        AppendAscii(cases, "\" time=\"0");
        if (result == CaseResult::Passed) {
            AppendAscii(cases, "\"/>\n");
            return;
        }
        const bool failure = result == CaseResult::Failure;
        ++(failure ? failures : errors);
        const std::string_view element = failure ? "failure" : "error";
        AppendAscii(cases, "\">\n    <");
        AppendAscii(cases, element);
        AppendAscii(cases, failure ? " type=\"problem\" message=\"" : " type=\"not checked\" message=\"");
        AppendXmlAttribute(cases, message);
        AppendAscii(cases, "\">");
        AppendXmlContent(cases, text);
        AppendAscii(cases, "</");
        AppendAscii(cases, element);
        AppendAscii(cases, ">\n  </testcase>\n");
    }
};

// A test case in error for something the run saw but could not check, in
// its cause's JUnit words: the case's name, its message and its text.
struct JunitWords {
    std::string_view name;
    std::string_view message;
    std::string_view text;
};

consteval JunitWords JunitWordsOf(Cause cause) {
    return {WordsOf(cause, &CauseWords::junitName), WordsOf(cause, &CauseWords::junitMessage),
            WordsOf(cause, &CauseWords::junitText)};
}

void AddNotChecked(Suite& suite, const JunitWords& words, std::initializer_list<std::u16string_view> particulars) {
    suite.Add(Worded(words.name, particulars), CaseResult::Error, Worded(words.message, particulars),
              Worded(words.text, particulars));
}

}  // namespace

std::u16string JunitOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    const std::u16string computer = report.computer.value_or(u"");
    const std::u16string className = computer.empty() ? u"tallisk" : Joined({u"tallisk.", computer});
    Suite suite{className, {}};
    const std::string_view unanswered = HelperStartError(outcome)     ? WordsOf(Cause::HelperNotStarted, &CauseWords::junitMessage)
                                        : FoundNoHelperPlace(outcome) ? WordsOf(Cause::NoHelperPlace, &CauseWords::junitMessage)
                                                                      : WordsOf(Cause::NoAnswerInTime, &CauseWords::junitMessage);

    for (const ReleaseInspection& inspection : outcome.inspections) {
        // A problem outranks what could not be checked beside it.
        const CaseResult result = inspection.HasProblem()             ? CaseResult::Failure
                                  : inspection.NotCheckedCount() > 0 ? CaseResult::Error
                                                                       : CaseResult::Passed;
        suite.Add(inspection.label, result, ReleaseMessage(inspection, unanswered), FormatReport(inspection));
    }
    for (const UnknownRecord& record : outcome.unknownRecords) {
        const std::u16string name = ProductKeyName(record.code);
        const std::u16string view = DecimalText(record.view);
        const std::u16string key = Joined({kLocalMachineRoot, record.keyPath});
        const std::initializer_list<std::u16string_view> particulars = {name, view, key};
        AddNotChecked(suite, JunitWordsOf(Cause::UnknownRelease), particulars);
    }
    if (outcome.recordListError) {
        const std::u16string error = DecimalText(*outcome.recordListError);
        const std::u16string view = DecimalText(outcome.recordListView);
        const std::initializer_list<std::u16string_view> particulars = {{}, error, view};
        AddNotChecked(suite, JunitWordsOf(Cause::RecordListUnreadable), particulars);
    }
    if (suite.tests == 0) {
        // An empty suite fails most pipelines: say why nothing was checked.
        suite.Add(NothingInstalled(report.command.releasesNamed));
    }

    std::u16string xml;
    AppendAscii(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"tallisk\" hostname=\"");
    AppendXmlAttribute(xml, computer.empty() ? u"localhost" : computer);
    std::u16string timestamp = Iso8601(report.checkedAt);
    timestamp.pop_back();  // the zone designator: the form has none, and is UTC
    AppendAscii(xml, "\" timestamp=\"");
    xml.append(timestamp);
    AppendAscii(xml, "\" tests=\"");
    xml.append(DecimalText(static_cast<std::int64_t>(suite.tests)));
    AppendAscii(xml, "\" failures=\"");
    xml.append(DecimalText(static_cast<std::int64_t>(suite.failures)));
    AppendAscii(xml, "\" errors=\"");
    xml.append(DecimalText(static_cast<std::int64_t>(suite.errors)));
    AppendAscii(xml, "\" skipped=\"0\" time=\"");
    xml.append(DecimalText(report.milliseconds / 1000));
    xml.append(u".");
    xml.append(DecimalText(report.milliseconds % 1000, 3));
    AppendAscii(xml, "\">\n  <properties>\n    <property name=\"tallisk-check.version\" value=\"");
    AppendXmlAttribute(xml, ToolVersion());
    AppendAscii(xml, "\"/>\n  </properties>\n");
    xml.append(suite.cases);
    AppendAscii(xml, "  <system-out/>\n  <system-err/>\n</testsuite>\n");
    return xml;
}
