#include "command_line.h"

#include <algorithm>

#include "version.h"

namespace {

constexpr std::u16string_view kProgram = u"tallisk-check";

std::vector<ReleaseEntry> Catalogue() {
    std::vector<ReleaseEntry> rows;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) rows.push_back(*row);
    return rows;
}

std::u16string KnownLabels() {
    std::u16string labels;
    for (const ReleaseEntry& row : Catalogue()) {
        if (!labels.empty()) labels.append(u", ");
        labels.append(row.label);
    }
    return labels;
}

// The argument as quoted in the error line. Control characters would break
// the line (or drive the terminal), so they show as '?'.
std::u16string Quoted(std::u16string_view argument) {
    std::u16string out = u"\"";
    for (const char16_t unit : argument) out.push_back(unit < 0x20 || unit == 0x7F ? u'?' : unit);
    out.push_back(u'"');
    return out;
}

Command UsageError(std::u16string_view problem) {
    Command command;
    command.action = Action::UsageError;
    command.error.append(kProgram).append(u": ").append(problem);
    command.error.append(u"; releases are ").append(KnownLabels()).append(u"; see --help");
    return command;
}

bool IsHelp(std::u16string_view argument) {
    return argument == u"--help" || argument == u"-h" || argument == u"/?";
}

bool IsOption(std::u16string_view argument) {
    return !argument.empty() && (argument.front() == u'-' || argument.front() == u'/');
}

}  // namespace

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments) {
    // --help and --version first, so that "7.2 --help" is a stray argument
    // whatever the order, not an unknown release or a check.
    for (const std::u16string_view argument : arguments) {
        if (!IsHelp(argument) && argument != u"--version") continue;
        if (arguments.size() > 1) {
            const std::u16string_view other = arguments[arguments[0] == argument ? 1 : 0];
            return UsageError(u"stray argument " + Quoted(other) + u" beside " + std::u16string(argument));
        }
        Command command;
        command.action = IsHelp(argument) ? Action::Help : Action::Version;
        return command;
    }

    const std::vector<ReleaseEntry> catalogue = Catalogue();
    std::vector<bool> chosen(catalogue.size(), false);
    bool anyChosen = false;
    Command command;
    for (const std::u16string_view argument : arguments) {
        if (argument == u"--json") {
            command.format = OutputFormat::Json;
        } else if (argument.empty()) {
            return UsageError(u"stray argument \"\"");
        } else if (IsOption(argument)) {
            return UsageError(u"unknown option " + Quoted(argument));
        } else {
            const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                            [&](const ReleaseEntry& row) { return argument == row.label; });
            if (found == catalogue.end()) return UsageError(u"unknown release " + Quoted(argument));
            chosen[static_cast<std::size_t>(found - catalogue.begin())] = true;
            anyChosen = true;
        }
    }

    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (chosen[i] || !anyChosen) command.releases.push_back(catalogue[i]);
    }
    command.layout = anyChosen && command.releases.size() == 1 ? ReportLayout::SingleBlock
                                                               : ReportLayout::BlocksWithSpacing;
    return command;
}

std::u16string HelpText() {
    std::u16string text;
    const auto line = [&text](std::u16string_view content) { text.append(content).append(u"\r\n"); };
    line(u"Usage: tallisk-check [--json] [RELEASE...]");
    line(u"       tallisk-check --help | --version");
    line(u"");
    line(u"Checks the Aspen Plus setup records of this machine: for each release, its");
    line(u"key in the 32-bit registry view and the four folders recorded there. With no");
    line(u"RELEASE every known release is checked; the text is then the same as the");
    line(u"dialog's Check All (each report followed by an empty line). One RELEASE gives");
    line(u"just its report; several give theirs in the order below, each followed by an");
    line(u"empty line.");
    line(u"");
    line(u"Releases: " + KnownLabels());
    line(u"");
    line(u"  --json     print one JSON document instead of the report text");
    line(u"  --help     print this help and exit (also -h, /?)");
    line(u"  --version  print the version and exit");
    line(u"");
    line(u"Exit status: 0 no problem found, 1 a problem found, 2 a usage error,");
    line(u"3 the report could not be produced or written.");
    return text;
}

std::u16string VersionText() {
    std::u16string text(kProgram);
    text.append(u" ");
    for (const char c : std::string_view(TALLISK_CHECK_VERSION_TEXT)) text.push_back(static_cast<char16_t>(c));
    text.append(u"\r\n");
    return text;
}
