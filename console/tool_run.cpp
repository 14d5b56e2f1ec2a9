/*
 * Takes one check from its arguments to its exit status: the command is parsed and run, and only
 * then are the two finished texts written, the report first. A failed report write or an exception
 * ends in an error line and kExitFailure instead of the verdict's status.
 */
#include "tool_run.h"

#include <new>
#include <string>

#include "check_run.h"
#include "command_line.h"
#include "nagios_line.h"
#include "tool_identity.h"

namespace {

std::u16string WriteFailure(std::uint32_t error, const ConsoleHost& host) {
    const std::string code = std::to_string(error);
    std::u16string text = u"could not write to standard output";
    const std::u16string message = host.ErrorMessage(error);
    if (!message.empty()) text.append(u": ").append(message);
    // The code's decimal digits are ASCII, so copying them char by char widens them correctly.
    text.append(u" (error ").append(code.begin(), code.end()).append(u")");
    return ErrorLine(text);
}

// The run could not be completed: say so where it can still be read.
int Fail(ConsoleHost& host, bool nagios, std::u16string_view reason) {
    // A monitoring reader takes its answer from standard output, so the reason goes there as well.
    // Both write results are dropped, as the status already reports failure.
    if (nagios) host.Write(StandardStream::Output, NagiosUnknown(reason));
    host.Write(StandardStream::Error, ErrorLine(reason));
    return kExitFailure;
}

}  // namespace

int RunTool(const std::vector<std::u16string_view>& arguments, const SystemAccess& system, ConsoleHost& host) {
    // Declared outside the try so that the handlers can read it. If parsing itself throws, it is
    // still false and only standard error gets a line.
    bool nagios = false;
    try {
        const Command command = ParseCommandLine(arguments);
        nagios = command.format == OutputFormat::Nagios;
        const RunResult result = RunCommand(command, system, host);
        // Zero means written; anything else is the error code that the failure line explains.
        if (const std::uint32_t error = host.Write(StandardStream::Output, result.out)) {
            host.Write(StandardStream::Error, WriteFailure(error, host));
            return kExitFailure;
        }
        // The verdict stands even when its explanation cannot be written.
        host.Write(StandardStream::Error, result.err);
        return result.status;
    } catch (const std::bad_alloc&) {
        return Fail(host, nagios, u"out of memory");
    } catch (...) {
        return Fail(host, nagios, u"the check could not be completed");
    }
}
