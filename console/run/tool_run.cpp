#include "run/tool_run.h"

#include "run/check_run.h"
#include "run/failure_boundary.h"
#include "run/command_line.h"
#include "formats/nagios_line.h"
#include "formats/run_event.h"
#include "release_catalogue.h"
#include "cause_words.h"
#include "line_end.h"
#include "host/output_file.h"
#include "text/joined_text.h"
#include "text/line_rules.h"
#include "identity/tool_identity.h"

namespace {

// Why the report could not be written: where to ("to standard output", or
// the file as given, quoted whole) and the system's reason; for a file, also
// whether it is as it was.
std::u16string WriteFailure(std::u16string_view where, bool quoted, std::uint32_t error, const ConsoleHost& host,
                            const Deadline& deadline) {
    const std::u16string to = quoted ? QuotedArgument(where) : std::u16string(where);
    std::u16string reason;
    // The errors a report file's writing gives only (quoted: a file).
    if (quoted && error == kErrorNoHelperPlace) {
        reason = Worded(WordsOf(Cause::OutputNoHelperPlace, &CauseWords::summary), {to});
    } else if (error == kErrorNotWithinDeadline || (quoted && error == kErrorRenameUnfinished)) {
        reason = Worded(WordsOf(Cause::OutputNotWrittenInTime, &CauseWords::summary),
                        {to, DecimalText(deadline.Seconds())});
    } else if (error == kErrorFileIsFolder) {
        reason = Worded(WordsOf(Cause::OutputIsFolder, &CauseWords::summary), {to});
    } else if (error == kErrorFolderAtTemporary) {
        const std::u16string temporary = QuotedArgument(TemporaryFileFor(std::u16string(where)));
        reason = Worded(WordsOf(Cause::FolderAtTemporary, &CauseWords::summary), {to, temporary});
    } else {
        const std::u16string message = host.ErrorMessage(error);
        reason = Worded(WordsOf(Cause::OutputNotWritten, &CauseWords::summary),
                        {to, message.empty() ? std::u16string() : Joined({u": ", message}), DecimalText(error)});
    }
    if (quoted) {
        reason.append(Worded(error == kErrorRenameUnfinished ? WordsOf(Cause::OutputFileMayBeReplaced, &CauseWords::summary)
                                                             : WordsOf(Cause::OutputFileUnchanged, &CauseWords::summary),
                             {}));
    }
    return reason;
}

// For what follows the verdict: nothing written after it may change the
// status the run has settled on, so a write that fails is let go.
void WriteQuietly(ConsoleHost& host, StandardStream stream, std::u16string_view text, int settled) noexcept {
    Guarded(
        [&] {
            host.Write(stream, text);
            return settled;
        },
        [&](Failure) { return settled; });
}

// Reports the run's event (--event-log). Nothing here may change the
// status the run has settled on: a failure adds one line to standard error
// naming the Windows error, and a failure to build the event or its line
// is let go.
void ReportRunEvent(EventLog& log, ExitStatus status, std::u16string_view summary, std::u16string_view report,
                    ConsoleHost& host, const Deadline& deadline, int settled) noexcept {
    Guarded(
        [&] {
            const std::uint32_t error = log.Report(RunEvent(status, summary, report), deadline);
            if (error == 0) return settled;
            std::u16string reason;
            if (error == kErrorNotWithinDeadline) {
                reason = Worded(WordsOf(Cause::EventNotReportedInTime, &CauseWords::summary),
                                {DecimalText(deadline.Seconds())});
            } else {
                const std::u16string message = host.ErrorMessage(error);
                reason = Worded(WordsOf(Cause::EventNotReported, &CauseWords::summary),
                                {message.empty() ? std::u16string() : Joined({u": ", message}), DecimalText(error)});
            }
            WriteQuietly(host, StandardStream::Error, ErrorLine(reason), settled);
            return settled;
        },
        [&](Failure) { return settled; });
}

// Why a run could not be completed.
constexpr std::u16string_view kOutOfMemory = u"out of memory";
constexpr std::u16string_view kNotCompleted = u"the check could not be completed";

// The run could not be completed: say so where it can still be read, in the
// words of both forms. The lines are written piece by piece from fixed
// texts, as the failure path must not need memory. The status line goes to
// standard output only while nothing has been written there, so that a
// reader never sees two verdicts.
int Fail(ConsoleHost& host, bool nagios, bool outputStarted, std::u16string_view reason) noexcept {
    if (nagios && !outputStarted) {
        for (const std::u16string_view piece : {kNagiosUnknownPrefix, reason, kNagiosLineEnd}) {
            WriteQuietly(host, StandardStream::Output, piece, kExitFailure);
        }
    }
    for (const std::u16string_view piece : {kToolName, kAfterToolName, reason, kLineEnd}) {
        WriteQuietly(host, StandardStream::Error, piece, kExitFailure);
    }
    return kExitFailure;
}

// The run, up to its exit status; nagios and outputStarted tell a failure
// on the way where its line can still go.
int Run(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, ConsoleHost& host,
        const RunClock& clock, FolderProber& folders, ReportFile& reportFile, EventLog& eventLog, bool& nagios,
        bool& outputStarted) {
    const Command command = ParseCommandLine(arguments);
    nagios = command.format == OutputFormat::Nagios;
    const Deadline deadline(clock, command.timeoutSeconds);
    const bool toFile = command.action == Action::Check && !command.outputFile.empty();
    if (toFile) reportFile.Prepare();
    const RunResult result = RunCommand(command, system, host, folders, deadline);
    // Why the output could not be written; empty when it was.
    std::u16string failure;
    // --output: the report replaces the file only once the check has its
    // verdict; usage errors and failures leave the file as it was.
    if (toFile) {
        if (const std::uint32_t error = reportFile.Replace(command.outputFile, result.out, deadline)) {
            failure = WriteFailure(command.outputFile, true, error, host, deadline);
            if (nagios) WriteQuietly(host, StandardStream::Output, NagiosUnknown(failure), kExitFailure);
            WriteQuietly(host, StandardStream::Error, ErrorLine(failure), kExitFailure);
        }
    } else {
        outputStarted = true;
        if (const std::uint32_t error = host.Write(StandardStream::Output, result.out)) {
            failure = WriteFailure(u"to standard output", false, error, host, deadline);
            host.Write(StandardStream::Error, ErrorLine(failure));
        }
    }
    // The output holds the verdict now: its explanation is written as best
    // it can be, and changes nothing; nor does the event, which follows
    // what was written and says the same.
    const bool written = failure.empty();
    const int settled = written ? result.status : kExitFailure;
    if (written) WriteQuietly(host, StandardStream::Error, result.err, settled);
    if (command.eventLog) {
        ReportRunEvent(eventLog, written ? result.eventStatus : kExitFailure,
                       written ? std::u16string_view(result.eventSummary) : failure, result.eventReport, host,
                       deadline, settled);
    }
    return settled;
}

}  // namespace

int RunTool(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, ConsoleHost& host,
            const RunClock& clock, FolderProber& folders, ReportFile& reportFile, EventLog& eventLog) {
    bool nagios = false;
    bool outputStarted = false;
    return Guarded(
        [&] { return Run(arguments, system, host, clock, folders, reportFile, eventLog, nagios, outputStarted); },
        [&](Failure failure) {
            return Fail(host, nagios, outputStarted, failure == Failure::OutOfMemory ? kOutOfMemory : kNotCompleted);
        });
}
