#include "check_run.h"

#include "release_check.h"
#include "release_json.h"
#include "report_text.h"

namespace {

// The document is ASCII, so each byte is one UTF-16 unit.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

RunResult RunCommand(const Command& command, const SystemAccess& system) {
    switch (command.action) {
    case Action::Help:
        return {HelpText(), {}, kExitNoProblem};
    case Action::Version:
        return {VersionText(), {}, kExitNoProblem};
    case Action::UsageError:
        return {{}, command.error + u"\r\n", kExitUsage};
    case Action::Check:
        break;
    }

    std::vector<ReleaseInspection> inspections;
    inspections.reserve(command.releases.size());
    for (const ReleaseEntry& release : command.releases) {
        inspections.push_back(InspectRelease(release.label, release.code, system));
    }
    std::u16string out = command.format == OutputFormat::Json ? Widen(ReleasesJson(inspections))
                                                              : ReportText(inspections, command.layout);
    return {std::move(out), {}, AnyProblem(inspections) ? kExitProblem : kExitNoProblem};
}
