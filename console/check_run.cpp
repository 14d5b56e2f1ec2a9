#include "check_run.h"

#include "nagios_line.h"
#include "release_check.h"
#include "release_json.h"
#include "report_text.h"
#include "tool_identity.h"

namespace {

// The document is ASCII, so each byte is one UTF-16 unit.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string Count(std::size_t count) { return Widen(std::to_string(count)); }

// "problems found in 2 of 8 releases checked: 7.3, 8.0"
std::u16string ProblemSummary(const std::vector<ReleaseInspection>& inspections) {
    std::u16string labels;
    std::size_t broken = 0;
    for (const ReleaseInspection& inspection : inspections) {
        if (!inspection.HasProblem()) continue;
        if (broken++ > 0) labels.append(u", ");
        labels.append(inspection.label);
    }
    return u"problems found in " + Count(broken) + u" of " + Count(inspections.size()) +
           (inspections.size() == 1 ? u" release checked: " : u" releases checked: ") + labels;
}

// Why an --installed run checked nothing: the text report's one line, and
// the phrase of the monitoring line.
std::u16string NothingInstalledLine(const Command& command) {
    return command.releasesNamed ? u"None of the named releases is installed.\r\n"
                                 : u"No known release is installed.\r\n";
}

std::u16string NothingInstalledPhrase(const Command& command) {
    return command.releasesNamed ? u"none of the named releases is installed" : u"no known release is installed";
}

JsonHeader HeaderFrom(const ConsoleHost& host) {
    return {std::u16string(kToolName), ToolVersion(), host.ComputerName(), Iso8601(host.Now())};
}

}  // namespace

RunResult RunCommand(const Command& command, const SystemAccess& system, const ConsoleHost& host) {
    const bool nagios = command.format == OutputFormat::Nagios;
    switch (command.action) {
    case Action::Help:
        return {HelpText(), {}, kExitNoProblem};
    case Action::Version:
        return {VersionText(), {}, kExitNoProblem};
    case Action::UsageError:
        if (nagios) return {NagiosUnknown(command.problem), command.error + u"\r\n", kNagiosUnknown};
        return {{}, command.error + u"\r\n", kExitUsage};
    case Action::Check:
        break;
    }

    // The clock is read as the check starts.
    const std::optional<JsonHeader> header =
        command.format == OutputFormat::Json ? std::optional<JsonHeader>(HeaderFrom(host)) : std::nullopt;

    std::vector<ReleaseInspection> inspections;
    inspections.reserve(command.releases.size());
    for (const ReleaseEntry& release : command.releases) {
        ReleaseInspection inspection = InspectRelease(release.label, release.code, system);
        if (command.installedOnly && !inspection.keyOpened) continue;
        inspections.push_back(std::move(inspection));
    }
    const bool problem = AnyProblem(inspections);

    RunResult result{{}, problem ? ErrorLine(ProblemSummary(inspections)) : std::u16string(), kExitNoProblem};
    switch (command.format) {
    case OutputFormat::Text:
        result.out = inspections.empty() ? NothingInstalledLine(command) : ReportText(inspections, command.layout);
        result.status = problem ? kExitProblem : kExitNoProblem;
        break;
    case OutputFormat::Json:
        result.out = Widen(ReleasesJson(*header, inspections));
        result.status = problem ? kExitProblem : kExitNoProblem;
        break;
    case OutputFormat::Nagios:
        result.out = NagiosStatus(inspections, NothingInstalledPhrase(command));
        result.status = problem ? kNagiosCritical : kNagiosOk;
        break;
    }
    return result;
}
