// The run as a JUnit XML test suite, for pipelines that validate
// workstation images: a test case per release checked, failed when its
// report block has a problem, in error when something in it could not be
// checked. A setup record of an unknown release, and a list of records that
// could not be read, are test cases in error too, so that nothing left
// unchecked reads as a pass.
#include "output_format.h"

#include "release_catalogue.h"
#include "xml_text.h"

namespace {

std::u16string Decimal(std::size_t value) { return DecimalText(static_cast<std::int64_t>(value)); }

void AppendCounted(std::u16string& out, std::size_t count, std::u16string_view singular, std::u16string_view plural) {
    out.append(Decimal(count)).append(u" ").append(count == 1 ? singular : plural);
}

// A release's message: its problems, then the folder queries without an
// answer; a problem outranks what could not be checked beside it.
std::u16string ReleaseMessage(const ReleaseInspection& inspection) {
    std::u16string message;
    if (const int problems = inspection.ProblemCount()) {
        AppendCounted(message, static_cast<std::size_t>(problems), u"problem", u"problems");
    }
    if (const int unanswered = inspection.NotCheckedCount()) {
        if (!message.empty()) message.append(u"; ");
        AppendCounted(message, static_cast<std::size_t>(unanswered), u"folder query", u"folder queries");
        message.append(u" got no answer in time");
    }
    return message;
}

// Writes the test cases; says how many, and how many failed or are in error.
class Suite {
public:
    explicit Suite(std::u16string className) : className_(std::move(className)) {}

    // element is "failure" or "error"; empty for a case that passed.
    void Case(std::u16string_view name, std::u16string_view element = {}, std::u16string_view message = {},
              std::u16string_view text = {}) {
        ++tests_;
        cases_.append(u"  <testcase classname=\"").append(XmlAttribute(className_));
        cases_.append(u"\" name=\"").append(XmlAttribute(name)).append(u"\"");
        if (element.empty()) {
            cases_.append(u"/>\n");
            return;
        }
        const bool failure = element == u"failure";
        ++(failure ? failures_ : errors_);
        cases_.append(u">\n    <").append(element).append(failure ? u" type=\"problem\"" : u" type=\"not checked\"");
        cases_.append(u" message=\"").append(XmlAttribute(message)).append(u"\">").append(XmlContent(text));
        cases_.append(u"</").append(element).append(u">\n  </testcase>\n");
    }

    std::size_t tests_ = 0;
    std::size_t failures_ = 0;
    std::size_t errors_ = 0;
    std::u16string cases_;

private:
    std::u16string className_;
};

}  // namespace

std::u16string JunitOutput(const RunReport& report) {
    const RunOutcome& outcome = report.outcome;
    const std::u16string computer = report.computer.value_or(u"");
    Suite suite(computer.empty() ? u"tallisk" : u"tallisk." + computer);

    for (const ReleaseInspection& inspection : outcome.inspections) {
        const std::u16string_view element = inspection.HasProblem()             ? u"failure"
                                            : inspection.NotCheckedCount() > 0 ? u"error"
                                                                                 : u"";
        suite.Case(inspection.label, element, ReleaseMessage(inspection), FormatReport(inspection));
    }
    for (const UnknownRecord& record : outcome.unknownRecords) {
        const std::u16string view = u" (" + DecimalText(record.view) + u"-bit view)";
        suite.Case(FormatWithCode(u"ASPENPLUS%3d", record.code) + view, u"error",
                   u"setup record of a release this tool does not know",
                   u"HKEY_LOCAL_MACHINE\\" + record.keyPath + view);
    }
    if (outcome.recordListError) {
        const std::u16string reason =
            u"the list of setup records could not be read (error " + DecimalText(*outcome.recordListError) + u")";
        suite.Case(u"setup records", u"error", reason, reason);
    }
    if (suite.tests_ == 0) {
        // An empty suite fails most pipelines: say why nothing was checked.
        suite.Case(report.command.releasesNamed ? u"none of the named releases is installed"
                                                : u"no known release is installed");
    }

    std::u16string xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml.append(u"<testsuite name=\"tallisk\" hostname=\"").append(XmlAttribute(computer));
    xml.append(u"\" timestamp=\"").append(Iso8601(report.checkedAt));
    xml.append(u"\" tests=\"").append(Decimal(suite.tests_));
    xml.append(u"\" failures=\"").append(Decimal(suite.failures_));
    xml.append(u"\" errors=\"").append(Decimal(suite.errors_));
    xml.append(u"\" skipped=\"0\">\n").append(suite.cases_).append(u"</testsuite>\n");
    return xml;
}
