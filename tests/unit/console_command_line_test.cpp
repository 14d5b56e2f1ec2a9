/*
 * Checks what the parser makes of an argument list, and the help and version texts that go with
 * it. The parser tests mainly run a table of cases through Parse, which builds the views the
 * parser takes, and compare fields of the resulting Command; Labels turns its releases into plain
 * strings and Show names the failing arguments. Expected usage errors are written out word for
 * word, so a reworded message or a changed catalogue needs edits in several tables. The closing
 * tests read the help text itself and hold its usage lines against what the parser accepts. The
 * tests share no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "run/command_line.h"
#include "utf8.h"
#include "identity/version.h"

namespace {

// Catalogue order, which the selection tests expect back whatever order was typed. The same eight
// labels are spelled out again inside the expected error and help texts, and their number stands
// as 8 in the --installed test, so a release added to the catalogue has to be entered there too.
const char* const kAllLabels[] = {"2006.5", "7.2", "7.3", "7.3.2", "8.0", "8.2", "8.4", "8.6"};

// Keeps the order and any duplicates of command.releases, so one comparison of the result checks
// selection, order and uniqueness together. UTF-8 strings also print readably when an expectation
// fails.
std::vector<std::string> Labels(const Command& command) {
    std::vector<std::string> labels;
    for (const RunRelease& release : command.releases) labels.push_back(ToUtf8(release.label));
    return labels;
}

// The views point into arguments and hold only while it lives. Where a test passes a braced list,
// that list is gone by the next statement, so what is read from the Command afterwards must not
// depend on the argument text still being there.
Command Parse(const std::vector<std::u16string>& arguments) {
    const std::vector<std::u16string_view> views(arguments.begin(), arguments.end());
    return ParseCommandLine(views);
}

// Brackets make empty arguments and outer spaces visible in a failure message: an empty argument
// shows as [], and 8.6 typed with a space on both sides as [ 8.6 ]. No arguments at all give an
// empty string.
std::string Show(const std::vector<std::u16string>& arguments) {
    std::string shown;
    for (const std::u16string& argument : arguments) shown += "[" + ToUtf8(argument) + "]";
    return shown;
}

}  // namespace

// Naming no release selects the whole catalogue, and so does naming each of its labels. Otherwise
// the result holds the named ones in catalogue order: 8.6 then 7.2 comes back as 7.2, 8.6. One
// leading V or v and outer spaces are dropped before the lookup, so three spellings of 8.6 still
// select a single release.
TEST(ParseCommandLine, SelectsReleasesInCatalogueOrderOnceEach) {
    const std::vector<std::string> all(std::begin(kAllLabels), std::end(kAllLabels));
    const struct {
        std::vector<std::u16string> arguments;
        std::vector<std::string> labels;
        // Depends on how many releases remain once duplicates are gone, not on how many were
        // typed: 7.2 given twice is still SingleBlock, while 7.3 with 7.3.2 is BlocksWithSpacing.
        ReportLayout layout;
        // --json and --format json mean the same, so giving both is no conflict, and neither is
        // --json twice. The position of the option among the releases makes no difference.
        OutputFormat format;
    } cases[] = {
        {{}, all, ReportLayout::BlocksWithSpacing, OutputFormat::Text},
        {{u"--json"}, all, ReportLayout::BlocksWithSpacing, OutputFormat::Json},
        {{u"--json", u"--json"}, all, ReportLayout::BlocksWithSpacing, OutputFormat::Json},
        {{u"7.2"}, {"7.2"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"7.3.2"}, {"7.3.2"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"7.2", u"7.2"}, {"7.2"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"8.6", u"7.2"}, {"7.2", "8.6"}, ReportLayout::BlocksWithSpacing, OutputFormat::Text},
        {{u"8.6", u"--json", u"2006.5", u"8.6"}, {"2006.5", "8.6"}, ReportLayout::BlocksWithSpacing,
         OutputFormat::Json},
        {{u"7.3", u"7.3.2"}, {"7.3", "7.3.2"}, ReportLayout::BlocksWithSpacing, OutputFormat::Text},
        // Every label named: the same as Check All.
        {{u"8.6", u"8.4", u"8.2", u"8.0", u"7.3.2", u"7.3", u"7.2", u"2006.5"}, all,
         ReportLayout::BlocksWithSpacing, OutputFormat::Text},
        {{u"7.2", u"--json"}, {"7.2"}, ReportLayout::SingleBlock, OutputFormat::Json},
        // Release names as people type them.
        {{u"V8.6"}, {"8.6"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"v7.3"}, {"7.3"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u" 8.6 "}, {"8.6"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"  V2006.5"}, {"2006.5"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"7.3.2 "}, {"7.3.2"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"v8.6", u"8.6", u" V8.6 "}, {"8.6"}, ReportLayout::SingleBlock, OutputFormat::Text},
        {{u"V7.3", u"v7.3.2"}, {"7.3", "7.3.2"}, ReportLayout::BlocksWithSpacing, OutputFormat::Text},
        // Output formats.
        {{u"--format", u"nagios"}, all, ReportLayout::BlocksWithSpacing, OutputFormat::Nagios},
        {{u"--format=nagios", u"8.6"}, {"8.6"}, ReportLayout::SingleBlock, OutputFormat::Nagios},
        {{u"--format", u"json", u"--json"}, all, ReportLayout::BlocksWithSpacing, OutputFormat::Json},
        {{u"--format=text"}, all, ReportLayout::BlocksWithSpacing, OutputFormat::Text},
        {{u"7.2", u"--format", u"text", u"8.0"}, {"7.2", "8.0"}, ReportLayout::BlocksWithSpacing,
         OutputFormat::Text},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(command.action, Action::Check) << Show(c.arguments);
        // Compares whole vectors, so a release in the wrong place or listed twice fails as surely
        // as a missing one.
        EXPECT_EQ(Labels(command), c.labels) << Show(c.arguments);
        EXPECT_EQ(command.layout, c.layout) << Show(c.arguments);
        EXPECT_EQ(command.format, c.format) << Show(c.arguments);
        EXPECT_TRUE(command.error.empty()) << Show(c.arguments);
    }
}

// --installed only sets a flag: the parser leaves the selection as it was, and narrowing it to
// what is installed is left to whoever runs the command. Hence all eight releases stay selected in
// the cases that name none.
TEST(ParseCommandLine, InstalledKeepsTheSelectionAndTheFormat) {
    const struct {
        std::vector<std::u16string> arguments;
        bool installedOnly;
        // Tells a default selection from a typed one, which the release list alone can't do: no
        // arguments and all eight labels typed both give eight releases.
        bool releasesNamed;
        std::size_t releases;
        OutputFormat format;
    } cases[] = {
        {{}, false, false, 8, OutputFormat::Text},
        {{u"--installed"}, true, false, 8, OutputFormat::Text},
        {{u"--installed", u"--installed", u"--json"}, true, false, 8, OutputFormat::Json},
        {{u"--format", u"nagios", u"--installed"}, true, false, 8, OutputFormat::Nagios},
        {{u"V8.6", u"--installed", u"7.2"}, true, true, 2, OutputFormat::Text},
        {{u"8.6"}, false, true, 1, OutputFormat::Text},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(command.action, Action::Check) << Show(c.arguments);
        EXPECT_EQ(command.installedOnly, c.installedOnly) << Show(c.arguments);
        EXPECT_EQ(command.releasesNamed, c.releasesNamed) << Show(c.arguments);
        EXPECT_EQ(command.releases.size(), c.releases) << Show(c.arguments);
        EXPECT_EQ(command.format, c.format) << Show(c.arguments);
    }
}

// The codes must travel with their labels when the selection is put in order. 8.4 is typed first,
// yet 7.3.2 comes first in the catalogue, so index 0 holds 260 and index 1 holds 300.
TEST(ParseCommandLine, SelectedReleasesCarryTheirCatalogueCodes) {
    const Command command = Parse({u"8.4", u"7.3.2"});
    // Has to be an ASSERT: with fewer than two releases the indexing below would read past the
    // end.
    ASSERT_EQ(command.releases.size(), 2u);
    EXPECT_EQ(command.releases[0].code, 260);
    EXPECT_EQ(command.releases[1].code, 300);
}

// Each of these is accepted only as the sole argument; the next test covers the refusals beside
// another one. The selection stays empty here, unlike a check without names, where it means the
// full catalogue.
TEST(ParseCommandLine, HelpAndVersionStandAlone) {
    const struct {
        std::vector<std::u16string> arguments;
        Action action;
    } cases[] = {
        {{u"--help"}, Action::Help},
        {{u"-h"}, Action::Help},
        {{u"/?"}, Action::Help},
        {{u"--version"}, Action::Version},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(command.action, c.action) << Show(c.arguments);
        EXPECT_TRUE(command.releases.empty()) << Show(c.arguments);
    }
}

TEST(ParseCommandLine, RejectsWhatItDoesNotKnowWithOneLineSayingWhat) {
    const struct {
        std::vector<std::u16string> arguments;
        // Only the middle of the line; the program name, the release list where it applies and the
        // pointer to --help are added in the loop. Where several things are wrong, the table fixes
        // which one is told: --bogus before a later 9.9, but a stray argument beside -h even
        // though 9.9 is also unknown.
        const char* problem;
        bool listsReleases = false;  // only a name that is no release needs them
    } cases[] = {
        {{u"9.9"}, "unknown release \"9.9\"", true},
        {{u"7.2", u"9.9"}, "unknown release \"9.9\"", true},
        {{u"8"}, "unknown release \"8\"", true},
        {{u"V"}, "unknown release \"V\"", true},
        {{u" "}, "unknown release \" \"", true},
        {{u"VV8.6"}, "unknown release \"VV8.6\"", true},
        {{u"V 8.6"}, "unknown release \"V 8.6\"", true},
        {{u"8.6V"}, "unknown release \"8.6V\"", true},
        {{u"Version 8.6"}, "unknown release \"Version 8.6\"", true},
        {{u"\t8.6"}, "unknown release \"?8.6\"", true},
        {{u"8.6\u00a0"}, "unknown release \"8.6\u00a0\"", true},
        {{u"w8.6"}, "unknown release \"w8.6\"", true},
        {{u"V8.6.0"}, "unknown release \"V8.6.0\"", true},
        {{u"Check All"}, "unknown release \"Check All\"", true},
        {{u"9\r\n9"}, "unknown release \"9??9\"", true},
        {{u"2006,5"}, "unknown release \"2006,5\"", true},
        {{u"--bogus"}, "unknown option \"--bogus\""},
        {{u"--JSON"}, "unknown option \"--JSON\""},
        {{u"--json=yes"}, "unknown option \"--json=yes\""},
        {{u"-"}, "unknown option \"-\""},
        {{u"/json"}, "unknown option \"/json\""},
        {{u"-7.2"}, "unknown option \"-7.2\""},
        {{u"7.2", u"--bogus", u"9.9"}, "unknown option \"--bogus\""},
        {{u""}, "stray argument \"\""},
        {{u"7.2", u""}, "stray argument \"\""},
        {{u"7.2", u"--help"}, "stray argument \"7.2\" beside --help"},
        {{u"--help", u"7.2"}, "stray argument \"7.2\" beside --help"},
        {{u"--version", u"--json"}, "stray argument \"--json\" beside --version"},
        {{u"--json", u"--version"}, "stray argument \"--json\" beside --version"},
        {{u"--help", u"--version"}, "stray argument \"--version\" beside --help"},
        {{u"9.9", u"-h"}, "stray argument \"9.9\" beside -h"},
        {{u"--installed", u"--help"}, "stray argument \"--installed\" beside --help"},
        {{u"--INSTALLED"}, "unknown option \"--INSTALLED\""},
        {{u"--format"}, "--format needs a value: text, json, nagios, prometheus or junit"},
        {{u"7.2", u"--format"}, "--format needs a value: text, json, nagios, prometheus or junit"},
        {{u"--format", u"xml"}, "unknown format \"xml\" (text, json, nagios, prometheus or junit)"},
        {{u"--format="}, "unknown format \"\" (text, json, nagios, prometheus or junit)"},
        {{u"--format", u"NAGIOS"}, "unknown format \"NAGIOS\" (text, json, nagios, prometheus or junit)"},
        {{u"--json", u"--format", u"nagios"}, "more than one output format"},
        {{u"--format=text", u"--json"}, "more than one output format"},
        {{u"--formats"}, "unknown option \"--formats\""},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(command.action, Action::UsageError) << Show(c.arguments);
        // A refused command line selects nothing, even where part of it was good, as with 7.2
        // before 9.9.
        EXPECT_TRUE(command.releases.empty()) << Show(c.arguments);
        const std::string error = ToUtf8(command.error);
        EXPECT_EQ(error, std::string("tallisk-check: ") + c.problem +
                             (c.listsReleases ? "; releases are 2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6" : "") +
                             "; see --help")
            << Show(c.arguments);
        // The error carries no line end of its own, and no typed CR or LF may bring one in, or the
        // message would no longer be one line.
        EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << Show(c.arguments);
    }
}

// The quoted text is limited to 48 UTF-16 units: 48 are shown whole, 49 become the first 48 and
// three dots. The limit applies to the argument, so the quotes and the dots come on top of it.
TEST(ParseCommandLine, ShortensAVeryLongArgumentInItsOneLine) {
    // The emoji takes units 48 and 49, so a plain cut after 48 would keep half of the pair, which
    // has no valid UTF-8 form. The expected text therefore stops after 47 x. With 46 x before it
    // the pair ends exactly at unit 48 and is kept.
    const std::u16string pasted = std::u16string(47, u'x') + u"\U0001F600" + std::u16string(5000, u'y');
    const struct {
        std::u16string argument;
        std::string quoted;
    } cases[] = {
        {std::u16string(48, u'x'), "\"" + std::string(48, 'x') + "\""},
        {std::u16string(49, u'x'), "\"" + std::string(48, 'x') + "...\""},
        // A surrogate pair is kept whole or left out whole.
        {pasted, "\"" + std::string(47, 'x') + "...\""},
        {std::u16string(46, u'x') + u"\U0001F600" + u"zz", "\"" + std::string(46, 'x') + "\xF0\x9F\x98\x80...\""},
        {std::u16string(100000, u'\n'), "\"" + std::string(48, '?') + "...\""},
        // Nothing a line splitter takes for a line end reaches the line.
        {u"a\u2028b\u2029c\u0085d\u007F", "\"a?b?c?d?\""},
    };
    for (const auto& c : cases) {
        const std::string error = ToUtf8(Parse({c.argument}).error);
        EXPECT_EQ(error, "tallisk-check: unknown release " + c.quoted +
                             "; releases are 2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6; see --help");
        // The longest line in this table is 156 bytes: 31 up to the opening quote, 55 for the
        // quoted part with the emoji, and 70 for the release list and the ending. The bound leaves
        // room for a few more labels, but not for an argument that was never cut.
        EXPECT_LT(error.size(), 200u);
    }
    // Option names come from the user as well. The message proper has to begin at position 15,
    // directly after "tallisk-check: ", which is 15 characters long.
    EXPECT_EQ(ToUtf8(Parse({u"--" + std::u16string(300, u'z')}).error).find("unknown option \"--zzz"), 15u);
}

// A monitoring system reads its own form even when the command line is wrong, so the parser must
// still find --format nagios after the word it rejects, as in 9.9 --format nagios. The other
// formats are not kept: --json with an unknown release reports as Text. The bare word nagios is
// just an unknown release name.
TEST(ParseCommandLine, AUsageErrorKeepsTheMonitoringFormatWhereverItWasAskedFor) {
    const struct {
        std::vector<std::u16string> arguments;
        OutputFormat format;
    } cases[] = {
        {{u"9.9", u"--format", u"nagios"}, OutputFormat::Nagios},
        {{u"--format=nagios", u"--bogus"}, OutputFormat::Nagios},
        {{u"--format", u"nagios", u"--help"}, OutputFormat::Nagios},
        {{u"--json", u"--format", u"nagios"}, OutputFormat::Nagios},
        {{u"--json", u"9.9"}, OutputFormat::Text},
        {{u"--format", u"xml"}, OutputFormat::Text},
        {{u"nagios"}, OutputFormat::Text},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(command.action, Action::UsageError) << Show(c.arguments);
        EXPECT_EQ(command.format, c.format) << Show(c.arguments);
        // problem is the bare reason and error the full line around it. Finding the text at
        // position 0 proves that the line starts with the program name and that the reason is
        // followed by a semicolon, so the two fields can't drift apart.
        EXPECT_EQ(ToUtf8(command.error).find("tallisk-check: " + ToUtf8(command.problem) + "; "), 0u);
    }
}

// The release list helps only someone who mistyped a release, so the other errors end straight
// after the reason. Here the full lines are literals, not assembled in the loop, which makes a
// change of wording or punctuation show up directly. Repeating --output is refused even when both
// values are the same.
TEST(ParseCommandLine, AUsageErrorSaysWhatIsWrongAndNamesTheReleasesOnlyForAnUnknownOne) {
    const struct {
        std::vector<std::u16string> arguments;
        const char* error;
    } cases[] = {
        {{u"--timeout", u"0"}, "tallisk-check: invalid timeout \"0\" (whole seconds, 1 to 3600); see --help"},
        {{u"--timeout"}, "tallisk-check: --timeout needs a value (whole seconds, 1 to 3600); see --help"},
        {{u"--timeout=5", u"--timeout", u"6"}, "tallisk-check: more than one timeout; see --help"},
        {{u"--format", u"xml"},
         "tallisk-check: unknown format \"xml\" (text, json, nagios, prometheus or junit); see --help"},
        {{u"--format"}, "tallisk-check: --format needs a value: text, json, nagios, prometheus or junit; see --help"},
        {{u"--json", u"--format=junit"}, "tallisk-check: more than one output format; see --help"},
        {{u"--output"}, "tallisk-check: --output needs a file name; see --help"},
        {{u"--output=a", u"--output=a"}, "tallisk-check: more than one --output; see --help"},
        {{u"--release"}, "tallisk-check: --release needs a value: LABEL=CODE; see --help"},
        {{u"--release", u"V8.6=999"}, "tallisk-check: --release label \"V8.6\" is taken already, by 8.6; see --help"},
        {{u"--bogus", u"9.9"}, "tallisk-check: unknown option \"--bogus\"; see --help"},
        {{u"9.9", u"--version"}, "tallisk-check: stray argument \"9.9\" beside --version; see --help"},
        {{u"7.2", u""}, "tallisk-check: stray argument \"\"; see --help"},
        {{u"9.9"}, "tallisk-check: unknown release \"9.9\"; releases are 2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6; "
                   "see --help"},
        // The releases added on the command line are among them.
        {{u"Wien", u"--release", u"Vienna=500", u"--release=vnext=501"},
         "tallisk-check: unknown release \"Wien\"; releases are 2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6, Vienna, "
         "vnext; see --help"},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(command.action, Action::UsageError) << Show(c.arguments);
        EXPECT_EQ(ToUtf8(command.error), c.error) << Show(c.arguments);
    }
}

// A typed name is tried as it stands and with one leading V or v removed; the stored label itself
// is never shortened. So vVienna finds Vienna, but ienna does not, and vienna fails because
// dropping its v leaves ienna. Labels that differ only by such a leading letter, or only in its
// case, can't both exist, whichever was added first.
TEST(ParseCommandLine, AddedLabelsStayAsGivenAndNoNameMeansTwoReleases) {
    const struct {
        std::vector<std::u16string> arguments;
        // Added releases follow the catalogue in the order given, so Vienna stands before V12. A
        // refused command leaves the list empty.
        std::vector<std::string> labels;  // of the releases checked
        const char* problem;              // or the usage error's
    } cases[] = {
        // Named exactly, or without one leading V or v.
        {{u"--release", u"Vienna=500", u"Vienna"}, {"Vienna"}, nullptr},
        {{u"--release", u"Vienna=500", u" Vienna "}, {"Vienna"}, nullptr},
        {{u"--release", u"Vienna=500", u"vVienna"}, {"Vienna"}, nullptr},
        {{u"--release", u"Vienna=500", u"ienna"}, {}, "unknown release \"ienna\""},
        {{u"--release", u"Vienna=500", u"vienna"}, {}, "unknown release \"vienna\""},
        {{u"--release", u"vnext=501", u"vnext"}, {"vnext"}, nullptr},
        {{u"--release", u"vnext=501", u"Vvnext"}, {"vnext"}, nullptr},
        {{u"--release", u"vnext=501", u"next"}, {}, "unknown release \"next\""},
        {{u"--release", u"V=502", u"V"}, {"V"}, nullptr},
        {{u"--release", u"V=502", u"vV"}, {"V"}, nullptr},
        {{u"--release", u"V=502", u"v"}, {}, "unknown release \"v\""},
        {{u"--release", u"V12=380", u"V12"}, {"V12"}, nullptr},
        {{u"--release", u"V12=380", u"12"}, {}, "unknown release \"12\""},
        {{u"--release", u"12=380", u"V12"}, {"12"}, nullptr},
        {{u"--release", u"V12=380", u"V8.6", u"8.6"}, {"8.6"}, nullptr},
        {{u"--release", u"Vienna=500", u"--release", u"V12=380"},
         {"2006.5", "7.2", "7.3", "7.3.2", "8.0", "8.2", "8.4", "8.6", "Vienna", "V12"}, nullptr},
        // No label may come to be named by another's name.
        {{u"--release", u"V8.6=999"}, {}, "--release label \"V8.6\" is taken already, by 8.6"},
        {{u"--release", u"Vienna=500", u"--release", u"ienna=501"}, {}, "--release label \"ienna\" is taken already, by Vienna"},
        {{u"--release", u"Vienna=500", u"--release", u"vienna=501"}, {}, "--release label \"vienna\" is taken already, by Vienna"},
        {{u"--release", u"ienna=501", u"--release", u"Vienna=500"}, {}, "--release label \"Vienna\" is taken already, by ienna"},
        {{u"--release", u"V=502", u"--release", u"v=503"}, {}, "--release label \"v\" is taken already, by V"},
        {{u"--release", u"V=502", u"--release", u"VV=503"}, {}, "--release label \"VV\" is taken already, by V"},
        {{u"--release", u"VV=503", u"--release", u"V=502"}, {}, "--release label \"V\" is taken already, by VV"},
        {{u"--release", u"V12=380", u"--release", u"12=381"}, {}, "--release label \"12\" is taken already, by V12"},
        {{u"--release", u"vnext=501", u"--release", u"Vnext=502"}, {}, "--release label \"Vnext\" is taken already, by vnext"},
    };
    for (const auto& c : cases) {
        const Command command = Parse(c.arguments);
        EXPECT_EQ(Labels(command), c.labels) << Show(c.arguments);
        // A null problem stands for success and has to become an empty string first, as a
        // std::string can't be compared with a null pointer.
        EXPECT_EQ(ToUtf8(command.problem), c.problem ? c.problem : "") << Show(c.arguments);
    }
    // The catalogue's labels keep every name they have, whatever is added.
    for (const char* label : kAllLabels) {
        // Widens the label character by character, which is right only because the labels are
        // plain ASCII.
        const std::u16string own(label, label + std::char_traits<char>::length(label));
        // The label x8.6 is close to 8.6 but does not collide with it, so adding it must leave
        // every spelling of 8.6 selecting the catalogue's own release.
        for (const std::u16string& name : {own, u"V" + own, u"v" + own, u" V" + own + u" "}) {
            EXPECT_EQ(Labels(Parse({u"--release", u"x" + own + u"=999", name})), std::vector<std::string>{label})
                << Show({name});
        }
        // For the label 8.6 this tries to add 8.6, V8.6 and v8.6. The exact duplicate is refused
        // without naming a holder, since that would only repeat the label; the other two end in ",
        // by 8.6".
        for (const std::u16string& taken : {own, u"V" + own, u"v" + own}) {
            const std::string expected = "--release label \"" + ToUtf8(taken) + "\" is taken already" +
                                         (taken == own ? "" : ", by " + std::string(label));
            EXPECT_EQ(ToUtf8(Parse({u"--release", taken + u"=999"}).problem), expected);
        }
    }
}

TEST(ParseCommandLine, CatalogueOrderIsTheDialogsSortedListOrder) {
    // Check All in the dialog walks its sorted list; the console walks the
    // catalogue. The texts agree only while these orders do.
    const std::vector<std::string> labels = Labels(Parse({}));
    // Sorted as text, not as numbers: 7.3 comes before 7.3.2, but a label such as 12.1 would come
    // before 2006.5 and would need that place in the catalogue.
    std::vector<std::string> sorted = labels;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(labels, sorted);
}

TEST(HelpText, NamesEveryOptionAndReleaseInCrLfLines) {
    const std::string help = ToUtf8(HelpText());
    for (const char* word : {"--installed", "--json", "--format", "nagios", "--help", "--version", "Exit status"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    EXPECT_NE(help.find("2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6\r\n"), std::string::npos);
    // Stops the test on a shorter text, where size() - 2 would wrap around to a huge position and
    // substr would throw.
    ASSERT_GE(help.size(), 2u);
    EXPECT_EQ(help.substr(help.size() - 2), "\r\n");
    // Visits each line feed and looks at the character before it. One at position 0 has none, so
    // the ASSERT ends the test before at - 1 can wrap.
    for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
        ASSERT_GT(at, 0u);
        EXPECT_EQ(help[at - 1], '\r') << "bare line feed at " << at;
    }
}

// Holds the usage lines against the parser in both directions. The first half collects what the
// usage shows into a map; the second tries each option in the table and removes it from the map,
// so an option shown in the usage but absent from the table is left over and fails the test.
TEST(HelpText, UsageLinesNameEveryOptionAsItIsTaken) {
    const std::string help = ToUtf8(HelpText());
    // The usage ends at the first blank line; brackets in the explanations further down are not
    // read as options.
    const std::string usage = help.substr(0, help.find("\r\n\r\n"));
    // Each "[--name VALUE]" of the usage, alternatives split at " | ", and
    // whether "..." follows it.
    struct Shown {
        bool value;
        bool repeats;
    };
    std::map<std::string, Shown> shown;
    for (std::size_t open = usage.find('['); open != std::string::npos; open = usage.find('[', open + 1)) {
        const std::size_t close = usage.find(']', open);
        ASSERT_NE(close, std::string::npos) << usage;
        const std::string group = usage.substr(open + 1, close - open - 1);
        // With nothing behind the bracket, close + 1 equals the length, which compare accepts and
        // treats as empty text, so the group does not count as repeating.
        const bool repeats = usage.compare(close + 1, 3, "...") == 0;
        for (std::size_t from = 0; from <= group.size();) {
            // Without another bar, find returns npos and min turns it into the group's length. For
            // "--json | --format FORMAT" the first bar is at 6, so the next part starts at 9;
            // after the last part, from is three past the end and the loop stops.
            const std::size_t bar = std::min(group.find(" | ", from), group.size());
            const std::string alternative = group.substr(from, bar - from);
            const std::size_t space = alternative.find(' ');
            // The key is the text before the first space, and a space means that a value follows.
            // Without one, substr takes npos as its length and keeps the whole alternative.
            shown[alternative.substr(0, space)] = {space != std::string::npos, repeats};
            from = bar + 3;
        }
    }
    // What the parser does with each option the usage shows: one shown with
    // a value needs one, and one shown with "..." takes a second, different
    // value beside the first, which any other refuses.
    const struct {
        std::u16string_view name;
        // Empty for options that take no value. The two must differ, and each must be valid alone,
        // so that a refusal below can only come from the repetition.
        std::u16string_view value, other;  // two values it takes
    } options[] = {
        {u"--installed", {}, {}},
        {u"--json", {}, {}},
        {u"--format", u"text", u"junit"},
        {u"--release", u"12.1=390", u"12.2=400"},
        {u"--output", u"a.txt", u"b.txt"},
        {u"--timeout", u"5", u"6"},
    };
    for (const auto& option : options) {
        const std::string name = ToUtf8(std::u16string(option.name));
        ASSERT_EQ(shown.count(name), 1u) << name << " is not in\n" << usage;
        const bool takesValue = !option.value.empty();
        EXPECT_EQ(shown[name].value, takesValue) << name;
        const Command alone = ParseCommandLine({option.name});
        // An option that needs a value must fail when nothing follows it, while a plain switch
        // alone is a complete check command.
        EXPECT_EQ(alone.action, takesValue ? Action::UsageError : Action::Check) << name;
        if (takesValue) {
            EXPECT_NE(alone.problem.find(u" needs "), std::u16string::npos) << name;
            const Command twice = ParseCommandLine({option.name, option.value, option.name, option.other});
            // Checks both directions: an option shown with dots must accept its second value, and
            // one shown without them must refuse it.
            EXPECT_EQ(twice.action == Action::Check, shown[name].repeats) << name;
        }
        shown.erase(name);
    }
    // Beyond the options, only the releases; --help and --version stand alone.
    ASSERT_EQ(shown.size(), 1u) << shown.begin()->first;
    // The dots stand inside this bracket, so they are part of the key, unlike the ones looked for
    // after a closing bracket.
    EXPECT_EQ(shown.begin()->first, "RELEASE...");
    EXPECT_NE(usage.find("\r\n       tallisk-check --help | --version"), std::string::npos) << usage;
}

// The expected text is joined from adjacent literals, so TALLISK_CHECK_VERSION_TEXT has to be a
// string literal; a number there would not compile.
TEST(VersionText, IsTheProgramAndItsVersion) {
    EXPECT_EQ(ToUtf8(VersionText()), "tallisk-check " TALLISK_CHECK_VERSION_TEXT "\r\n");
}
