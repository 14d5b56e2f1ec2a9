#include "check_run.h"

#include "nagios_line.h"
#include "output_format.h"
#include "tool_identity.h"

namespace {

// The explaining line on standard error, for every verdict but ok.
std::u16string VerdictLine(const RunOutcome& outcome, Verdict verdict) {
    switch (verdict) {
    case Verdict::Ok:
        return {};
    case Verdict::NotChecked:
        return ErrorLine(u"not checked: " + NotCheckedSummary(outcome));
    case Verdict::Problem: {
        std::u16string line = ProblemSummary(outcome);
        const std::u16string notChecked = NotCheckedSummary(outcome);
        if (!notChecked.empty()) line.append(u"; not checked: ").append(notChecked);
        return ErrorLine(line);
    }
    }
    return {};
}

}  // namespace

ExitStatus StatusFor(OutputFormat format, Verdict verdict) {
    const bool nagios = format == OutputFormat::Nagios;
    switch (verdict) {
    case Verdict::Ok:
        return nagios ? kNagiosOk : kExitNoProblem;
    case Verdict::NotChecked:
        return nagios ? kNagiosWarning : kExitNotChecked;
    case Verdict::Problem:
        return nagios ? kNagiosCritical : kExitProblem;
    }
    return nagios ? kNagiosUnknown : kExitFailure;
}

RunOutcome InspectMachine(const Command& command, const SystemAccess& system, FolderProber& folders) {
    RunOutcome outcome;
    outcome.inspections.reserve(command.releases.size());
    for (const ReleaseEntry& release : command.releases) {
        ReleaseInspection inspection = InspectRelease(release.label, release.code, system, FolderQueries::Later);
        if (command.installedOnly && !inspection.keyOpened) continue;
        outcome.inspections.push_back(std::move(inspection));
    }
    SettleFolders(outcome.inspections, folders, command.timeoutSeconds);
    return outcome;
}

RunOutcome InspectMachine(const Command& command, const SystemAccess& system) {
    FoldersInTurn folders(system);
    return InspectMachine(command, system, folders);
}

RunResult RunCommand(const Command& command, const SystemAccess& system, const ConsoleHost& host) {
    FoldersInTurn folders(system);
    return RunCommand(command, system, host, folders);
}

RunResult RunCommand(const Command& command, const SystemAccess& system, const ConsoleHost& host,
                     FolderProber& folders) {
    switch (command.action) {
    case Action::Help:
        return {HelpText(), {}, kExitNoProblem};
    case Action::Version:
        return {VersionText(), {}, kExitNoProblem};
    case Action::UsageError:
        if (command.format == OutputFormat::Nagios) {
            return {NagiosUnknown(command.problem), command.error + u"\r\n", kNagiosUnknown};
        }
        return {{}, command.error + u"\r\n", kExitUsage};
    case Action::Check:
        break;
    }

    // The clock is read as the check starts.
    const UtcTime checkedAt = host.Now();
    const RunOutcome outcome = InspectMachine(command, system, folders);
    // Judged once here; every form below only words it.
    const Verdict verdict = VerdictOf(outcome);
    const RunReport report{command, outcome, verdict, host.ComputerName(), checkedAt};

    RunResult result{{}, VerdictLine(outcome, verdict), StatusFor(command.format, verdict)};
    switch (command.format) {
    case OutputFormat::Text:
        result.out = TextOutput(report);
        break;
    case OutputFormat::Json:
        result.out = JsonOutput(report);
        break;
    case OutputFormat::Nagios:
        result.out = NagiosOutput(report);
        break;
    }
    return result;
}
