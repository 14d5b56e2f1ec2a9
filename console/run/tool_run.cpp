#include "run/tool_run.h"

#include <new>

#include "run/check_run.h"
#include "run/command_line.h"
#include "formats/nagios_line.h"
#include "release_catalogue.h"
#include "one_line_text.h"
#include "run/tool_identity.h"

namespace {

// Writing the report file may take this long past the deadline.
constexpr std::uint32_t kOutputFileGraceMs = 300;

// Why the report could not be written: where to ("to standard output", or
// the file as given, quoted whole) and the system's reason.
std::u16string WriteFailure(std::u16string_view where, bool quoted, std::uint32_t error, const ConsoleHost& host,
                            const Deadline& deadline) {
    std::u16string text = u"could not write ";
    text.append(quoted ? QuotedArgument(where) : std::u16string(where));
    if (error == kErrorNotWithinDeadline) {
        return text.append(u" within the deadline (").append(DecimalText(deadline.Seconds())).append(u" s)");
    }
    const std::u16string message = host.ErrorMessage(error);
    if (!message.empty()) text.append(u": ").append(message);
    text.append(u" (error ").append(DecimalText(error)).append(u")");
    return text;
}

// For what follows the verdict: nothing written after it may change the
// status, so a write that fails or throws is let go.
void WriteQuietly(ConsoleHost& host, StandardStream stream, std::u16string_view text) noexcept {
    try {
        host.Write(stream, text);
    } catch (...) {
    }
}

// Why a run could not be completed, in the words of both forms. The texts
// are made beforehand: the failure path must not need memory.
struct FailureTexts {
    std::u16string_view statusLine;  // --format nagios, on standard output
    std::u16string_view errorLine;   // on standard error
};

constexpr FailureTexts kOutOfMemory{u"TALLISK UNKNOWN - out of memory\n", u"tallisk-check: out of memory\r\n"};
constexpr FailureTexts kNotCompleted{u"TALLISK UNKNOWN - the check could not be completed\n",
                                     u"tallisk-check: the check could not be completed\r\n"};

// The run could not be completed: say so where it can still be read. The
// status line goes to standard output only while nothing has been written
// there, so that a reader never sees two verdicts.
int Fail(ConsoleHost& host, bool nagios, bool outputStarted, const FailureTexts& texts) noexcept {
    if (nagios && !outputStarted) WriteQuietly(host, StandardStream::Output, texts.statusLine);
    WriteQuietly(host, StandardStream::Error, texts.errorLine);
    return kExitFailure;
}

}  // namespace

int RunTool(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, ConsoleHost& host) {
    FoldersInTurn folders(system);
    return RunTool(arguments, system, host, folders);
}

int RunTool(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, ConsoleHost& host,
            FolderProber& folders) {
    bool nagios = false;
    bool outputStarted = false;
    try {
        const Command command = ParseCommandLine(arguments);
        nagios = command.format == OutputFormat::Nagios;
        const Deadline deadline(host, command.timeoutSeconds);
        const RunResult result = RunCommand(command, system, host, folders, deadline);
        // --output: the report replaces the file only once the check has
        // its verdict; usage errors and failures leave the file as it was.
        if (command.action == Action::Check && !command.outputFile.empty()) {
            const std::uint32_t error =
                host.WriteOutputFile(command.outputFile, result.out, deadline.MillisecondsLeft(kOutputFileGraceMs));
            if (error != 0) {
                const std::u16string reason = WriteFailure(command.outputFile, true, error, host, deadline);
                if (nagios) WriteQuietly(host, StandardStream::Output, NagiosUnknown(reason));
                WriteQuietly(host, StandardStream::Error, ErrorLine(reason));
                return kExitFailure;
            }
            WriteQuietly(host, StandardStream::Error, result.err);
            return result.status;
        }
        outputStarted = true;
        if (const std::uint32_t error = host.Write(StandardStream::Output, result.out)) {
            host.Write(StandardStream::Error, ErrorLine(WriteFailure(u"to standard output", false, error, host, deadline)));
            return kExitFailure;
        }
        // Standard output holds the verdict now: its explanation is written
        // as best it can be, and changes nothing.
        WriteQuietly(host, StandardStream::Error, result.err);
        return result.status;
    } catch (const std::bad_alloc&) {
        return Fail(host, nagios, outputStarted, kOutOfMemory);
    } catch (...) {
        return Fail(host, nagios, outputStarted, kNotCompleted);
    }
}
