#include "run/command_line.h"

#include <algorithm>
#include <optional>

#include "cause_words.h"
#include "formats/format_table.h"
#include "line_end.h"
#include "text/joined_text.h"
#include "text/line_rules.h"
#include "records/setup_records.h"
#include "text/whole_number.h"
#include "identity/tool_identity.h"

namespace {

// An unknown argument is quoted in the error line up to this many units, so
// that a pasted page of text still gives one readable line.
constexpr std::size_t kQuotedArgumentUnits = 48;

std::vector<RunRelease> Catalogue() {
    std::vector<RunRelease> rows;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) rows.push_back({row->label, row->code});
    return rows;
}

std::u16string LabelList(const std::vector<RunRelease>& releases) {
    std::u16string labels;
    for (const RunRelease& row : releases) AppendListed(labels, row.label);
    return labels;
}

// The label as it may also be named: without one leading V or v, as people
// write "V8.6" for 8.6.
std::u16string_view WithoutV(std::u16string_view label) {
    if (!label.empty() && (label.front() == u'V' || label.front() == u'v')) label.remove_prefix(1);
    return label;
}

// The release a RELEASE argument names, or null: the label it is once
// surrounding spaces are taken off, or else the label it is without one
// leading V or v. Labels never clash (below), so no name can mean two.
const RunRelease* NamedRelease(const std::vector<RunRelease>& catalogue, std::u16string_view argument) {
    const std::size_t first = argument.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return nullptr;
    const std::u16string_view name = argument.substr(first, argument.find_last_not_of(u' ') + 1 - first);
    for (const std::u16string_view form : {name, WithoutV(name)}) {
        for (const RunRelease& row : catalogue) {
            if (row.label == form) return &row;
        }
    }
    return nullptr;
}

// Whether a name could be taken for either label: so a label is refused
// when a name of a known release would come to name it.
bool LabelsClash(std::u16string_view a, std::u16string_view b) {
    return a == b || a == WithoutV(b) || WithoutV(a) == b || WithoutV(a) == WithoutV(b);
}

constexpr std::size_t kMaxAddedLabelUnits = 16;

bool IsLabelUnit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           unit == u'.' || unit == u'_' || unit == u'-';
}


// The argument as quoted in the error line, cut short so that a pasted page
// of text still gives one readable line.
std::u16string Quoted(std::u16string_view argument) { return QuotedArgument(argument, kQuotedArgumentUnits); }

bool IsHelp(std::u16string_view argument) {
    return argument == u"--help" || argument == u"-h" || argument == u"/?";
}

bool IsOption(std::u16string_view argument) {
    return !argument.empty() && (argument.front() == u'-' || argument.front() == u'/');
}

// Each setter below gives the usage error's problem, or nothing when the
// value was sound.
using Problem = std::u16string;

// An option of the command line, each spelled once, in kOptionRows.
struct CommandOption {
    std::u16string_view name;
    // The usage error when no value follows, after the option's name: the
    // words, then the values it takes, if they are listed.
    std::u16string_view missing;
    std::u16string_view values;
    // What an option without a value passes on to set (--json: "json").
    std::u16string_view implied;
    // Sets the command from the value, giving the usage error's problem, or
    // nothing when the value was sound. again: an option that sets the same
    // came before, and this one does not repeat.
    Problem (*set)(Command& command, std::u16string_view value, bool again);
    bool takesValue;
    // Whether each one adds to what the others set (a release); otherwise
    // one given again must set what the first one set.
    bool repeats;
};

// The texts after an option's name when its value is missing; the lists of
// values they end in are also those the other usage errors give.
constexpr std::u16string_view kFormatNames = u"text, json, nagios, prometheus or junit";
constexpr std::u16string_view kTimeoutRange = u" (whole seconds, 1 to 3600)";
constexpr std::u16string_view kOutputOption = u"--output";
constexpr std::u16string_view kOutputMissing = u" needs a file name";

Problem SetInstalled(Command& command, std::u16string_view, bool) {
    command.installedOnly = true;
    return {};
}

constexpr std::u16string_view kEventLogOption = u"--event-log";

Problem SetEventLog(Command& command, std::u16string_view, bool) {
    command.eventLog = true;
    return {};
}

Problem SetFormat(Command& command, std::u16string_view name, bool again) {
    const std::optional<OutputFormat> format = FormatNamed(name);
    if (!format) return Worded("unknown format %1 (%2)", {Quoted(name), kFormatNames});
    if (again && command.format != *format) return Worded("more than one output format", {});
    command.format = *format;
    return {};
}

// Adds the release to the run's catalogue.
Problem AddRelease(Command& command, std::u16string_view definition, bool) {
    const std::size_t equals = definition.find(u'=');
    if (equals == std::u16string_view::npos) return Worded("--release %1 is not LABEL=CODE", {Quoted(definition)});
    const std::u16string_view label = definition.substr(0, equals);
    const std::u16string_view codeText = definition.substr(equals + 1);
    bool labelFits = !label.empty() && label.size() <= kMaxAddedLabelUnits;
    for (const char16_t unit : label) labelFits = labelFits && IsLabelUnit(unit);
    if (!labelFits) return Worded("--release label %1 is not 1 to 16 of 0-9 A-Z a-z . _ -", {Quoted(label)});
    const std::optional<std::uint32_t> number = WholeNumber(codeText, kHighestRecordCode);
    if (!number) return Worded("--release code %1 is not a whole number from 1 to 99999", {Quoted(codeText)});
    const auto code = static_cast<std::int32_t>(*number);
    for (const RunRelease& known : command.catalogue) {
        if (known.label == label) return Worded("--release label %1 is taken already", {Quoted(label)});
        if (LabelsClash(known.label, label)) {
            return Worded("--release label %1 is taken already, by %2", {Quoted(label), known.label});
        }
        if (known.code == code) return Worded("--release code %1 is taken already, by %2", {Quoted(codeText), known.label});
    }
    command.catalogue.push_back({std::u16string(label), code});
    return {};
}

Problem SetOutput(Command& command, std::u16string_view file, bool again) {
    if (file.empty()) return Joined({kOutputOption, kOutputMissing});
    if (again) return Worded("more than one --output", {});
    command.outputFile = file;
    return {};
}

Problem SetTimeout(Command& command, std::u16string_view text, bool again) {
    const std::optional<std::uint32_t> seconds = WholeNumber(text, kLongestTimeoutSeconds);
    if (!seconds) return Worded("invalid timeout %1%2", {Quoted(text), kTimeoutRange});
    if (again && command.timeoutSeconds != *seconds) return Worded("more than one timeout", {});
    command.timeoutSeconds = *seconds;
    return {};
}

constexpr std::u16string_view kFormatOption = u"--format";

constexpr CommandOption kOptionRows[] = {
    // name, the text when its value is missing and the values listed in it, implied value, set, takes a
    // value, repeats
    {u"--installed", {}, {}, {}, SetInstalled, false, false},
    {kEventLogOption, {}, {}, {}, SetEventLog, false, false},
    {u"--json", {}, {}, u"json", SetFormat, false, false},
    {kFormatOption, u" needs a value: ", kFormatNames, {}, SetFormat, true, false},
    {u"--release", u" needs a value: LABEL=CODE", {}, {}, AddRelease, true, true},
    {kOutputOption, kOutputMissing, {}, {}, SetOutput, true, false},
    {u"--timeout", u" needs a value", kTimeoutRange, {}, SetTimeout, true, false},
};

// Whether the arguments ask for the monitoring format anywhere, so that
// even a usage error is answered in it.
bool AsksForNagios(const std::vector<std::u16string_view>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == u"--format=nagios") return true;
        if (arguments[i] == kFormatOption && i + 1 < arguments.size() && arguments[i + 1] == u"nagios") return true;
    }
    return false;
}

class Parser {
public:
    explicit Parser(const std::vector<std::u16string_view>& arguments)
        : arguments_(arguments), nagios_(AsksForNagios(arguments)) {}

    Command Parse() {
        Command command;
        Problem problem = Fill(command);
        if (!problem.empty()) return UsageError(problem, {});
        problem = Select(command);
        // Only a name that is no release needs the list of those that are.
        if (!problem.empty()) return UsageError(problem, LabelList(command.catalogue));
        return command;
    }

private:
    // Takes in the options, and keeps the release names for Select.
    Problem Fill(Command& command);
    // The releases named, once every --release is known, wherever it stood.
    Problem Select(Command& command) const;

    Command UsageError(std::u16string_view problem, std::u16string_view releases) const {
        Command command;
        command.action = Action::UsageError;
        command.format = nagios_ ? OutputFormat::Nagios : OutputFormat::Text;
        for (const std::u16string_view argument : arguments_) command.eventLog |= argument == kEventLogOption;
        command.problem = problem;
        command.error = ErrorText(problem);
        if (!releases.empty()) command.error.append(u"; releases are ").append(releases);
        command.error.append(u"; see --help");
        return command;
    }

    const std::vector<std::u16string_view>& arguments_;
    const bool nagios_;
    std::vector<std::u16string_view> names_;
};

Problem Parser::Fill(Command& command) {
    // --help and --version first, so that "7.2 --help" is a stray argument
    // whatever the order, not an unknown release or a check.
    for (const std::u16string_view argument : arguments_) {
        if (!IsHelp(argument) && argument != u"--version") continue;
        if (arguments_.size() > 1) {
            const std::u16string_view other = arguments_[arguments_[0] == argument ? 1 : 0];
            return Worded("stray argument %1 beside %2", {Quoted(other), argument});
        }
        command.action = IsHelp(argument) ? Action::Help : Action::Version;
        return {};
    }

    command.catalogue = Catalogue();
    // The setters of the options given so far: what they set.
    std::vector<decltype(CommandOption::set)> given;
    const std::size_t count = arguments_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string_view argument = arguments_[i];
        const CommandOption* option = nullptr;
        std::u16string_view value;
        for (const CommandOption& row : kOptionRows) {
            if (argument == row.name) {
                option = &row;
                if (!row.takesValue) {
                    value = row.implied;
                } else if (i + 1 == count) {
                    return Joined({row.name, row.missing, row.values});
                } else {
                    value = arguments_[++i];
                }
            } else if (row.takesValue && argument.starts_with(row.name) && argument[row.name.size()] == u'=') {
                option = &row;
                value = argument.substr(row.name.size() + 1);
            }
            if (option) break;
        }
        if (!option) {
            if (argument.empty()) return Worded("stray argument %1", {Quoted(argument)});
            if (IsOption(argument)) return Worded("unknown option %1", {Quoted(argument)});
            names_.push_back(argument);
            continue;
        }
        const bool again = !option->repeats && std::find(given.begin(), given.end(), option->set) != given.end();
        Problem problem = option->set(command, value, again);
        if (!problem.empty()) return problem;
        given.push_back(option->set);
    }
    return {};
}

Problem Parser::Select(Command& command) const {
    if (command.action != Action::Check) return {};
    std::vector<const RunRelease*> named;
    for (const std::u16string_view argument : names_) {
        const RunRelease* release = NamedRelease(command.catalogue, argument);
        if (!release) return Worded("unknown release %1", {Quoted(argument)});
        named.push_back(release);
    }
    command.releasesNamed = !names_.empty();
    for (const RunRelease& row : command.catalogue) {
        if (!command.releasesNamed || std::find(named.begin(), named.end(), &row) != named.end()) {
            command.releases.push_back(row);
        }
    }
    command.layout = command.releasesNamed && command.releases.size() == 1 ? ReportLayout::SingleBlock
                                                                            : ReportLayout::BlocksWithSpacing;
    return {};
}

}  // namespace

Command ParseCommandLine(const std::vector<std::u16string_view>& arguments) { return Parser(arguments).Parse(); }

// The help is plain ASCII, widened when asked for (AppendAscii).
constexpr std::string_view kHelpHead =
    "Usage: tallisk-check [--installed] [--json | --format FORMAT] [--output FILE]\r\n"
    "         [--timeout SECONDS] [--event-log] [--release LABEL=CODE]...\r\n"
    "         [RELEASE...]\r\n"
    "       tallisk-check --help | --version\r\n"
    "\r\n"
    "Checks the Aspen Plus setup records of this machine: for each release, its\r\n"
    "key in the 32-bit registry view and the four folders recorded there. With no\r\n"
    "RELEASE every known release is checked; the text is then the same as the\r\n"
    "dialog's Check All (each report followed by an empty line), then a block naming\r\n"
    "the records, in either view, of releases not known here (not checked). One\r\n"
    "RELEASE gives just its report; several give theirs in the order below, each\r\n"
    "followed by an empty line. A RELEASE may carry a leading V (V8.6).\r\n"
    "\r\n"
    "Releases: ";
constexpr std::string_view kHelpTail =
    "\r\n"
    "\r\n"
    "  --installed      check only the releases with a record in either view\r\n"
    "  --release LABEL=CODE  know release LABEL, recorded as ASPENPLUS<CODE>\r\n"
    "                   (LABEL 1-16 of 0-9 A-Z a-z . _ -, CODE 1-99999); repeatable\r\n"
    "  --json           print one JSON document instead of the report text\r\n"
    "  --format FORMAT  text (the default), json (as --json), nagios (a status\r\n"
    "                   line for monitoring), prometheus (metrics) or junit\r\n"
    "  --output FILE    write the report to FILE, replacing it whole\r\n"
    "  --timeout SECONDS  finish within SECONDS (1 to 3600, default 8); a folder\r\n"
    "                   not answered by then is reported as not checked\r\n"
    "  --event-log      also report the verdict as an event in the Application log\r\n"
    "  --help           print this help and exit (also -h, /?)\r\n"
    "  --version        print the version and exit\r\n"
    "\r\n"
    "Exit status: 0 no problem found, 1 a problem found, 2 a usage error,\r\n"
    "3 the report could not be produced or written, 4 no problem found but\r\n"
    "something not checked. With --format nagios: 0 OK, 1 WARNING (not checked),\r\n"
    "2 CRITICAL (a problem found), 3 UNKNOWN (the check could not run).\r\n"
    "Every status but 0 is explained in one line on standard error; an event\r\n"
    "not reported adds one more, and changes no status.\r\n";

std::u16string HelpText() {
    std::u16string text;
    AppendAscii(text, kHelpHead);
    text.append(LabelList(Catalogue()));
    AppendAscii(text, kHelpTail);
    return text;
}

std::u16string VersionText() {
    std::u16string text(kToolName);
    text.append(u" ").append(ToolVersion()).append(kLineEnd);
    return text;
}
