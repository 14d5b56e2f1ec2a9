#include "run/check_run.h"

#include <algorithm>

#include "formats/format_table.h"
#include "run/command_line.h"
#include "line_end.h"
#include "text/joined_text.h"
#include "text/utf8.h"
#include "formats/nagios_line.h"
#include "formats/output_format.h"
#include "formats/run_event.h"
#include "records/setup_records.h"
#include "identity/tool_identity.h"

namespace {

// The explaining line on standard error, for every verdict but ok: within
// the monitoring line's bytes too, as an agent may keep it in place of the
// status line.
std::u16string VerdictLine(const RunOutcome& outcome, Verdict verdict) {
    if (verdict == Verdict::Ok) return {};
    NameList list;
    if (verdict == Verdict::Problem) {
        NameProblems(outcome, list);
        if (outcome.UncheckedCount() > 0) list.Say(kNotCheckedAfterProblems);
    } else {
        list.Say(kNotCheckedOpening);
    }
    NameNotChecked(outcome, list);
    return ErrorLine(list.Within(kLongestLineBytes - Utf8Size(ErrorLine({}))));
}

}  // namespace

RunOutcome InspectMachine(const Command& command, const SystemAccess& system, FolderProber& folders,
                          const Deadline& deadline) {
    RunOutcome outcome;
    outcome.inspections.reserve(command.releases.size());
    for (const RunRelease& release : command.releases) {
        ReleaseInspection inspection =
            InspectSetupRecord(release.label, release.code, system, FolderQueries::Later);
        // A record that is there in any form is checked, so that one that is
        // misplaced, incomplete or unreadable shows as a problem.
        if (command.installedOnly && inspection.record == RecordState::Absent) continue;
        outcome.inspections.push_back(std::move(inspection));
    }
    // A run over the whole machine answers for every record on it.
    if (!command.releasesNamed) {
        const RecordListing listing = ListSetupRecords(system);
        for (const ListedRecord& record : listing.records) {
            const bool known = std::any_of(command.catalogue.begin(), command.catalogue.end(),
                                           [&](const RunRelease& release) { return release.code == record.code; });
            if (!known) outcome.unknownRecords.push_back({record.code, static_cast<int>(record.view), KeyPathFor(record.code)});
        }
        outcome.recordListError = listing.error;
        outcome.recordListView = static_cast<int>(listing.errorView);
    }
    // Last, once the registry has been read: the folders' answers are
    // awaited until the deadline, or with a report file to write, until its
    // reserve before it.
    SettleFolders(outcome.inspections, folders,
                  command.outputFile.empty() ? deadline : deadline.Until(Allowance::FoldersBeforeOutputFile));
    return outcome;
}

RunResult RunCommand(const Command& command, const SystemAccess& system, const ConsoleHost& host,
                     FolderProber& folders, const Deadline& deadline) {
    switch (command.action) {
    case Action::Help:
        return {HelpText(), {}, kExitNoProblem};
    case Action::Version:
        return {VersionText(), {}, kExitNoProblem};
    case Action::UsageError: {
        RunResult usage{{}, Joined({command.error, kLineEnd}), kExitUsage};
        if (command.format == OutputFormat::Nagios) {
            usage.out = NagiosUnknown(command.problem);
            usage.status = kNagiosUnknown;
        }
        if (command.eventLog) {
            usage.eventStatus = kExitUsage;
            usage.eventSummary = command.problem;
            usage.eventReport = usage.err;
        }
        return usage;
    }
    case Action::Check:
        break;
    }

    // The clock is read as the check starts.
    const UtcTime checkedAt = host.Now();
    const RunOutcome outcome = InspectMachine(command, system, folders, deadline);
    const std::uint32_t milliseconds = deadline.MillisecondsSpent();
    // Judged once here; the writer only words it.
    const Verdict verdict = VerdictOf(outcome);
    const RunReport report{command, outcome, verdict, host.ComputerName(), checkedAt, milliseconds};

    RunResult result{{}, VerdictLine(outcome, verdict), StatusFor(command.format, verdict)};
    result.out = RowOf(command.format).write(report);
    if (command.eventLog) {
        result.eventStatus = StatusFor(OutputFormat::Text, verdict);
        result.eventSummary = VerdictSummary(report);
        result.eventReport = TextOutput(report);
    }
    return result;
}
