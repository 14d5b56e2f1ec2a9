/*
 * Turns the program's arguments into one Command and supplies the help and version texts.
 * ParseCommandLine makes a Parser for a single call: its constructor scans the arguments for the
 * Nagios format, then Parse looks for --help and --version before it walks the arguments from left
 * to right. The first argument that cannot be taken ends the walk, and UsageError then builds the
 * result afresh. Release names only set flags during the walk; the list of releases is made from
 * those flags afterwards.
 */
#include "command_line.h"

#include <algorithm>
#include <optional>

#include "tool_identity.h"

namespace {

// An unknown argument is quoted in the error line up to this many units, so
// that a pasted page of text still gives one readable line.
constexpr std::size_t kQuotedArgumentUnits = 48;

// ReleaseTable is walked without a length: the row whose code is CHECK_ALL marks its end and is
// left out of the result. Without that row the loop would run past the table.
std::vector<ReleaseEntry> Catalogue() {
    std::vector<ReleaseEntry> rows;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) rows.push_back(*row);
    return rows;
}

// Read from the table at each call, so the error line and the help name the same releases that
// Parse accepts.
std::u16string KnownLabels() {
    std::u16string labels;
    for (const ReleaseEntry& row : Catalogue()) {
        if (!labels.empty()) labels.append(u", ");
        labels.append(row.label);
    }
    return labels;
}

// The argument as quoted in the error line. Control characters would break
// the line (or drive the terminal), so they show as '?'; a long argument is
// cut short, never inside a surrogate pair, and marked with "...".
std::u16string Quoted(std::u16string_view argument) {
    bool shortened = false;
    if (argument.size() > kQuotedArgumentUnits) {
        std::size_t keep = kQuotedArgumentUnits;
        // A high surrogate in the last kept unit has its other half beyond the cut, so it is
        // dropped as well: with one at index 47, 47 units are kept instead of 48.
        if (argument[keep - 1] >= 0xD800 && argument[keep - 1] <= 0xDBFF) --keep;
        argument = argument.substr(0, keep);
        shortened = true;
    }
    std::u16string out = u"\"";
    for (const char16_t unit : argument) out.push_back(unit < 0x20 || unit == 0x7F ? u'?' : unit);
    if (shortened) out.append(u"...");
    out.push_back(u'"');
    return out;
}

// Parse has to ask this before IsOption, which is true for all of these spellings too and would
// have them reported as unknown options.
bool IsHelp(std::u16string_view argument) {
    return argument == u"--help" || argument == u"-h" || argument == u"/?";
}

// A leading slash counts as well, so /x is reported as an unknown option and not as an unknown
// release. Also true for the options Parse knows, so it may be asked only after those have been
// compared.
bool IsOption(std::u16string_view argument) {
    return !argument.empty() && (argument.front() == u'-' || argument.front() == u'/');
}

// An option with a value has two spellings: the bare name takes the next argument as its value,
// the form ending in '=' carries the value itself.
constexpr std::u16string_view kFormatOption = u"--format";
constexpr std::u16string_view kFormatPrefix = u"--format=";

constexpr std::u16string_view kTimeoutOption = u"--timeout";
constexpr std::u16string_view kTimeoutPrefix = u"--timeout=";
// Ends both timeout messages. The upper number has to change together with kLongestTimeoutSeconds,
// the limit TimeoutNamed applies.
constexpr char16_t kTimeoutRange[] = u" (whole seconds, 1 to 3600)";

// A whole number of seconds from 1 to the longest timeout, in decimal
// digits only: no sign, no spaces, no fraction.
std::optional<std::uint32_t> TimeoutNamed(std::u16string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t seconds = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        // Cannot overflow: the check below runs after each digit, so seconds is at most 3600 here
        // and the result at most 36009. Leading zeros do no harm, "0005" gives 5.
        seconds = seconds * 10 + static_cast<std::uint32_t>(c - u'0');
        if (seconds > kLongestTimeoutSeconds) return std::nullopt;
    }
    // Tested after the loop, so that "000" is refused like "0" while "010" is still taken as 10.
    if (seconds == 0) return std::nullopt;
    return seconds;
}

// Names match exactly, in lower case. TakeFormat and Parse spell out the same names in their
// messages, so a new one has to be added there too.
std::optional<OutputFormat> FormatNamed(std::u16string_view name) {
    if (name == u"text") return OutputFormat::Text;
    if (name == u"json") return OutputFormat::Json;
    if (name == u"nagios") return OutputFormat::Nagios;
    return std::nullopt;
}

// Whether the arguments ask for the monitoring format anywhere, so that
// even a usage error is answered in it.
bool AsksForNagios(const std::vector<std::u16string_view>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--format=nagios") return true;
        // The bound keeps a --format at the very end, which has no value, from reading past the
        // arguments.
        if (arguments[i] == kFormatOption && i + 1 < arguments.size() && arguments[i + 1] == u"nagios") return true;
    }
    return false;
}

// Holds the state of one parse. Parse runs once per object, because the "given" flags are not
// reset.
class Parser {
public:
    explicit Parser(const std::vector<std::u16string_view>& arguments)
        : arguments_(arguments), nagios_(AsksForNagios(arguments)) {}

    Command Parse();

private:
    // Starts from a new Command, so nothing parsed before the error reaches the caller. The format
    // comes from the scan in the constructor and not from the walk: in "--bad --format nagios" the
    // walk stops before it sees the format, yet the error is still answered in it.
    Command UsageError(std::u16string_view problem) const {
        Command command;
        command.action = Action::UsageError;
        command.format = nagios_ ? OutputFormat::Nagios : OutputFormat::Text;
        command.problem = problem;
        command.error.append(kToolName).append(u": ").append(problem);
        command.error.append(u"; releases are ").append(KnownLabels()).append(u"; see --help");
        return command;
    }

    // An empty result when the format was taken; the usage error otherwise.
    std::optional<Command> TakeFormat(Command& command, std::u16string_view name) {
        const std::optional<OutputFormat> format = FormatNamed(name);
        if (!format) return UsageError(u"unknown format " + Quoted(name) + u" (text, json or nagios)");
        // Naming the same format again is accepted, as in "--json --format=json"; "--json
        // --format=text" is refused. The flag is needed because command.format starts as Text, and
        // without it a first --json would seem to clash with that default.
        if (formatGiven_ && command.format != *format) return UsageError(u"more than one output format");
        command.format = *format;
        formatGiven_ = true;
        return std::nullopt;
    }

    std::optional<Command> TakeTimeout(Command& command, std::u16string_view text) {
        const std::optional<std::uint32_t> seconds = TimeoutNamed(text);
        if (!seconds) return UsageError(u"invalid timeout " + Quoted(text) + kTimeoutRange);
        // Compared as numbers, so "--timeout 5 --timeout=05" passes. As with the format, the flag
        // tells a given value from the default.
        if (timeoutGiven_ && command.timeoutSeconds != *seconds) return UsageError(u"more than one timeout");
        command.timeoutSeconds = *seconds;
        timeoutGiven_ = true;
        return std::nullopt;
    }

    // A reference, not a copy: the vector and the text its views point to must outlive the Parser.
    const std::vector<std::u16string_view>& arguments_;
    const bool nagios_;
    bool formatGiven_ = false;
    bool timeoutGiven_ = false;
};

Command Parser::Parse() {
    // --help and --version first, so that "7.2 --help" is a stray argument
    // whatever the order, not an unknown release or a check.
    for (const std::u16string_view argument : arguments_) {
        if (!IsHelp(argument) && argument != u"--version") continue;
        if (arguments_.size() > 1) {
            // Picks an argument to blame other than the one found: the second if the found one
            // comes first, otherwise the first. The size check above guarantees that index 1
            // exists.
            const std::u16string_view other = arguments_[arguments_[0] == argument ? 1 : 0];
            return UsageError(u"stray argument " + Quoted(other) + u" beside " + std::u16string(argument));
        }
        Command command;
        command.action = IsHelp(argument) ? Action::Help : Action::Version;
        return command;
    }

    const std::vector<ReleaseEntry> catalogue = Catalogue();
    // One flag per catalogue row, at the same index. Naming a release twice sets the same flag
    // again, and the order of the arguments leaves no trace.
    std::vector<bool> chosen(catalogue.size(), false);
    Command command;
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        const std::u16string_view argument = arguments_[i];
        if (argument == u"--json") {
            if (auto error = TakeFormat(command, u"json")) return *error;
        } else if (argument == kFormatOption) {
            if (i + 1 == arguments_.size()) return UsageError(u"--format needs a value: text, json or nagios");
            // The next argument is consumed whatever it looks like, so "--format --json" fails
            // with --json as an unknown format.
            if (auto error = TakeFormat(command, arguments_[++i])) return *error;
        } else if (argument.substr(0, kFormatPrefix.size()) == kFormatPrefix) {
            // Nothing after the '=' gives an empty name, which is refused as an unknown format.
            if (auto error = TakeFormat(command, argument.substr(kFormatPrefix.size()))) return *error;
        } else if (argument == kTimeoutOption) {
            if (i + 1 == arguments_.size()) return UsageError(u"--timeout needs a value" + std::u16string(kTimeoutRange));
            if (auto error = TakeTimeout(command, arguments_[++i])) return *error;
        } else if (argument.substr(0, kTimeoutPrefix.size()) == kTimeoutPrefix) {
            if (auto error = TakeTimeout(command, argument.substr(kTimeoutPrefix.size()))) return *error;
        } else if (argument == u"--installed") {
            // Only noted here. Which setup records are present is not looked up during parsing, so
            // releases still holds the whole selection.
            command.installedOnly = true;
        } else if (argument.empty()) {
            // Has to come before the release branch, which would report an unknown release
            // instead.
            return UsageError(u"stray argument \"\"");
        } else if (IsOption(argument)) {
            return UsageError(u"unknown option " + Quoted(argument));
        } else {
            const std::u16string_view name = ReleaseName(argument);
            const auto found = std::find_if(catalogue.begin(), catalogue.end(),
                                            [&](const ReleaseEntry& row) { return name == row.label; });
            // Quotes the argument as it was typed, not the trimmed name that was looked up.
            if (found == catalogue.end()) return UsageError(u"unknown release " + Quoted(argument));
            chosen[static_cast<std::size_t>(found - catalogue.begin())] = true;
            command.releasesNamed = true;
        }
    }

    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        // With no release named no flag is set, and every row is taken.
        if (chosen[i] || !command.releasesNamed) command.releases.push_back(catalogue[i]);
    }
    // Depends on releases being filled above. "7.2 V7.2" names one release twice and still counts
    // as a single one.
    command.layout = command.releasesNamed && command.releases.size() == 1 ? ReportLayout::SingleBlock
                                                                            : ReportLayout::BlocksWithSpacing;
    return command;
}

}  // namespace

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments) { return Parser(arguments).Parse(); }

// Drops the spaces around the name, then a single V or v: " V8.6 " becomes "8.6". An empty or
// all-blank argument comes back unchanged, so front() is never called on an empty view. The result
// points into the argument's text and is valid only as long as that is.
std::u16string_view ReleaseName(std::u16string_view argument) {
    const std::size_t first = argument.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return argument;
    std::u16string_view name = argument.substr(first, argument.find_last_not_of(u' ') + 1 - first);
    if (name.front() == u'V' || name.front() == u'v') name.remove_prefix(1);
    return name;
}

std::u16string HelpText() {
    std::u16string text;
    // Adds the line end to each line, so the contents below are written without one.
    const auto line = [&text](std::u16string_view content) { text.append(content).append(u"\r\n"); };
    line(u"Usage: tallisk-check [--installed] [--json | --format FORMAT] [--timeout SECONDS]");
    line(u"                     [RELEASE...]");
    line(u"       tallisk-check --help | --version");
    line(u"");
    line(u"Checks the Aspen Plus setup records of this machine: for each release, its");
    line(u"key in the 32-bit registry view and the four folders recorded there. With no");
    line(u"RELEASE every known release is checked; the text is then the same as the");
    line(u"dialog's Check All (each report followed by an empty line). One RELEASE gives");
    line(u"just its report; several give theirs in the order below, each followed by an");
    line(u"empty line. A RELEASE may carry a leading V (V8.6).");
    line(u"");
    // Taken from the table, so a release added there appears in the help without a change here.
    line(u"Releases: " + KnownLabels());
    line(u"");
    line(u"  --installed      check only the releases whose setup record is present");
    line(u"  --json           print one JSON document instead of the report text");
    line(u"  --format FORMAT  text (the default), json (as --json), or nagios: one");
    line(u"                   status line for monitoring systems");
    line(u"  --timeout SECONDS");
    line(u"                   finish within SECONDS (1 to 3600, default 10); a folder");
    line(u"                   that has not answered by then is reported as not checked");
    line(u"  --help           print this help and exit (also -h, /?)");
    line(u"  --version        print the version and exit");
    line(u"");
    line(u"Exit status: 0 no problem found, 1 a problem found, 2 a usage error,");
    line(u"3 the report could not be produced or written, 4 no problem found but");
    line(u"something not checked. With --format nagios: 0 OK, 1 WARNING (not checked),");
    line(u"2 CRITICAL (a problem found), 3 UNKNOWN (the check could not run).");
    line(u"Every status but 0 is explained in one line on standard error.");
    return text;
}

std::u16string VersionText() {
    std::u16string text(kToolName);
    text.append(u" ").append(ToolVersion()).append(u"\r\n");
    return text;
}
