// Any argument list: the parser gives a command or a usage error, never a
// crash, and what it gives holds whatever options the tool knows.
//
// The input is read as a stream of argument pieces, so that the words the
// tool knows come up often while any text at all stays possible:
//   0x00        ends the argument and starts the next
//   0x01..0x1F  appends a word of kWords
//   0xFF a b    appends the UTF-16 unit a | b << 8 (controls, surrogates...)
//   other       appends that byte as a character (U+0020..U+00FE)
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "fuzz_input.h"
#include "release_catalogue.h"

namespace {

// Options and values of this tool and of the ones it may grow, release
// labels, and the pieces people wrap them in.
constexpr std::u16string_view kWords[] = {
    u"--format", u"--json", u"--installed", u"--help", u"--version", u"-h", u"/?", u"--release",
    u"--timeout", u"--output", u"text", u"json", u"nagios", u"prometheus", u"junit", u"=",
    u"2006.5", u"7.2", u"7.3", u"7.3.2", u"8.0", u"8.2", u"8.4", u"8.6",
    u"V", u"v", u" ", u"-", u"--", u"/", u"240", u"x",
};

std::vector<std::u16string> Arguments(FuzzInput& in) {
    std::vector<std::u16string> arguments;
    if (in.Remaining() == 0) return arguments;
    arguments.emplace_back();
    while (in.Remaining() > 0) {
        const std::uint8_t byte = in.Byte();
        if (byte == 0x00) {
            arguments.emplace_back();
        } else if (byte < 0x20) {
            arguments.back().append(kWords[(byte - 1) % std::size(kWords)]);
        } else if (byte == 0xFF) {
            const std::uint8_t low = in.Byte();
            arguments.back().push_back(static_cast<char16_t>(low | (in.Byte() << 8)));
        } else {
            arguments.back().push_back(static_cast<char16_t>(byte));
        }
    }
    return arguments;
}

std::vector<ReleaseEntry> Catalogue() {
    std::vector<ReleaseEntry> rows;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) rows.push_back(*row);
    return rows;
}

// The catalogue row an argument names: spaces around it and one leading V
// or v do not count.
const ReleaseEntry* Named(std::u16string_view argument) {
    const std::size_t first = argument.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return nullptr;
    argument = argument.substr(first, argument.find_last_not_of(u' ') + 1 - first);
    if (argument.front() == u'V' || argument.front() == u'v') argument.remove_prefix(1);
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        if (argument == row->label) return row;
    }
    return nullptr;
}

bool SameRelease(const RunRelease& a, const RunRelease& b) { return a.code == b.code && a.label == b.label; }

bool IsRow(const RunRelease& release, const ReleaseEntry& row) {
    return release.code == row.code && release.label == std::u16string_view(row.label);
}

bool SameCommand(const Command& a, const Command& b) {
    return a.action == b.action && a.layout == b.layout && a.format == b.format &&
           a.installedOnly == b.installedOnly && a.releasesNamed == b.releasesNamed && a.problem == b.problem &&
           a.error == b.error && a.outputFile == b.outputFile &&
           std::equal(a.releases.begin(), a.releases.end(), b.releases.begin(), b.releases.end(), SameRelease) &&
           std::equal(a.catalogue.begin(), a.catalogue.end(), b.catalogue.begin(), b.catalogue.end(), SameRelease);
}

// The table's labels as a usage error lists them.
std::u16string TableLabels() {
    std::u16string labels;
    for (const ReleaseEntry* row = ReleaseTable; row->code != CHECK_ALL; ++row) {
        if (!labels.empty()) labels.append(u", ");
        labels.append(row->label);
    }
    return labels;
}

// A usage error is said in one line a terminal shows as it is: what is
// wrong, the releases there are only when a name was none of them, and
// where to read more.
void CheckUsageError(const Command& command) {
    if (!command.releases.empty()) abort();
    if (command.problem.empty()) abort();
    const std::u16string_view error = command.error;
    const std::u16string_view prefix = u"tallisk-check: ";
    if (!error.starts_with(prefix) || error.substr(prefix.size(), command.problem.size()) != command.problem) abort();
    const std::u16string_view rest = error.substr(prefix.size() + command.problem.size());
    const std::u16string_view help = u"; see --help";
    if (std::u16string_view(command.problem).starts_with(u"unknown release \"")) {
        if (!rest.starts_with(u"; releases are " + TableLabels()) || !rest.ends_with(help)) abort();
    } else if (rest != help) {
        abort();
    }
    for (const char16_t unit : command.error) {
        if (unit < 0x20 || unit == 0x7F || unit == 0x85 || unit == 0x2028 || unit == 0x2029) abort();
    }
    // Arguments are quoted cut short, so even a page of text gives a line
    // that can be read.
    if (command.error.size() > 1024) abort();
}

std::u16string_view WithoutV(std::u16string_view label) {
    if (!label.empty() && (label.front() == u'V' || label.front() == u'v')) label.remove_prefix(1);
    return label;
}

// An added release keeps its label exactly as its --release gave it, and no
// two labels of a run could be named alike: neither is the other, nor
// either of them without one leading V or v.
void CheckAddedLabels(const std::vector<std::u16string>& arguments, const Command& command) {
    const std::u16string_view option = u"--release";
    for (std::size_t i = Catalogue().size(); i < command.catalogue.size(); ++i) {
        const std::u16string definition = command.catalogue[i].label + u"=";
        bool given = false;
        for (std::size_t a = 0; a < arguments.size() && !given; ++a) {
            const std::u16string_view argument = arguments[a];
            given = (argument.starts_with(option) && argument.substr(option.size()).starts_with(u"=" + definition)) ||
                    (a > 0 && arguments[a - 1] == option && argument.starts_with(definition));
        }
        if (!given) abort();
    }
    for (std::size_t i = 0; i < command.catalogue.size(); ++i) {
        for (std::size_t j = i + 1; j < command.catalogue.size(); ++j) {
            const std::u16string_view a = command.catalogue[i].label;
            const std::u16string_view b = command.catalogue[j].label;
            for (const std::u16string_view x : {a, WithoutV(a)}) {
                for (const std::u16string_view y : {b, WithoutV(b)}) {
                    if (x == y) abort();
                }
            }
        }
    }
}

// The run's catalogue starts with the table's rows; its releases come in
// its order, each once; no release is the Check All marker.
void CheckReleases(const Command& command) {
    const std::vector<ReleaseEntry> table = Catalogue();
    const std::vector<RunRelease>& catalogue = command.catalogue;
    if (catalogue.size() < table.size()) abort();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!IsRow(catalogue[i], table[i])) abort();
    }
    std::size_t next = 0;  // catalogue entries before this one are behind us
    for (const RunRelease& release : command.releases) {
        if (release.code == CHECK_ALL || release.label.empty()) abort();
        const auto entry = std::find_if(catalogue.begin(), catalogue.end(),
                                        [&](const RunRelease& known) { return SameRelease(known, release); });
        if (entry == catalogue.end()) abort();
        const std::size_t at = static_cast<std::size_t>(entry - catalogue.begin());
        if (at < next) abort();
        next = at + 1;
    }
    if (command.releases.empty() && !command.installedOnly && !command.releasesNamed) abort();
    if (!command.releasesNamed && command.releases.size() != catalogue.size()) abort();
    if (command.layout == ReportLayout::SingleBlock && command.releases.size() != 1) abort();
}

// Arguments that are all release names or all not options: the outcome
// follows from the names alone.
void CheckReleaseNamesOnly(const std::vector<std::u16string>& arguments, const Command& command) {
    std::vector<bool> chosen(Catalogue().size(), false);
    bool allNamed = true;
    for (const std::u16string& argument : arguments) {
        const ReleaseEntry* row = Named(argument);
        if (!row) {
            allNamed = false;
            break;
        }
        chosen[static_cast<std::size_t>(row - ReleaseTable)] = true;
    }
    if (!allNamed) {
        if (command.action != Action::UsageError) abort();
        return;
    }
    if (command.action != Action::Check || command.format != OutputFormat::Text || command.installedOnly) abort();
    std::vector<ReleaseEntry> expected;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i] || arguments.empty()) expected.push_back(ReleaseTable[i]);
    }
    if (command.releasesNamed != !arguments.empty()) abort();
    if (!std::equal(expected.begin(), expected.end(), command.releases.begin(), command.releases.end(),
                    [](const ReleaseEntry& row, const RunRelease& release) { return IsRow(release, row); }))
        abort();
    const bool single = !arguments.empty() && expected.size() == 1;
    if ((command.layout == ReportLayout::SingleBlock) != single) abort();
}

bool LooksLikeOption(const std::u16string& argument) {
    return !argument.empty() && (argument.front() == u'-' || argument.front() == u'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::vector<std::u16string> arguments = Arguments(in);
    const std::vector<std::u16string_view> views(arguments.begin(), arguments.end());

    const Command command = ParseCommandLine(views);
    if (!SameCommand(command, ParseCommandLine(views))) abort();  // decided by the arguments alone

    switch (command.action) {
    case Action::UsageError:
        CheckUsageError(command);
        break;
    case Action::Check:
        CheckReleases(command);
        CheckAddedLabels(arguments, command);
        break;
    case Action::Help:
    case Action::Version:
        // They stand alone.
        if (arguments.size() != 1 || !command.releases.empty()) abort();
        break;
    }
    if (std::none_of(arguments.begin(), arguments.end(), LooksLikeOption)) CheckReleaseNamesOnly(arguments, command);
    return 0;
}
