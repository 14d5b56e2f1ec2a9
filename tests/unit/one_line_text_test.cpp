// The rules for outside text bound for one line of output.
#include <gtest/gtest.h>

#include "one_line_text.h"
#include "text/line_rules.h"

TEST(ShownInReport, ReplacesLineBreakingCharactersAndNothingElse) {
    EXPECT_EQ(ShownInReport(u"C:\\a\r\nb\tc\x1b\x7f"), u"C:\\a\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFD");
    EXPECT_EQ(ShownInReport(std::u16string(u"\x01\x1f\x20\x7e\x80", 5)), u"\uFFFD\uFFFD\x20\x7e\x80");
    // The Unicode line ends, and their neighbours left alone.
    EXPECT_EQ(ShownInReport(u"a\u0085b\u2028c\u2029d"), u"a\uFFFDb\uFFFDc\uFFFDd");
    EXPECT_EQ(ShownInReport(u"\u0084\u0086\u2027\u202a"), u"\u0084\u0086\u2027\u202a");
    const std::u16string ordinary = u"D:\\Ingenier\u00eda\\\u7528\u6237 (x86)\\\xd83d\xde00";
    EXPECT_EQ(ShownInReport(ordinary), ordinary);
}

TEST(QuotedArgument, ShowsLineBreakingCharactersAsQuestionMarksAndCutsOnlyWhereAsked) {
    EXPECT_EQ(QuotedArgument(u"a\r\nb\u2028c|d"), u"\"a??b?c|d\"");
    // Whole unless a limit is given; a cut never splits a surrogate pair.
    const std::u16string longName(300, u'x');
    EXPECT_EQ(QuotedArgument(longName), u"\"" + longName + u"\"");
    EXPECT_EQ(QuotedArgument(u"abcdef", 4), u"\"abcd...\"");
    EXPECT_EQ(QuotedArgument(u"abc\xd83d\xde00", 4), u"\"abc...\"");
    EXPECT_EQ(QuotedArgument(u"abcd", 4), u"\"abcd\"");
}

TEST(NagiosStatusText, KeepsAPipeFromPassingForThePerformanceData) {
    EXPECT_EQ(NagiosStatusText(u"8.6|x=1 | y"), u"8.6/x=1 / y");
}

TEST(SystemMessageLine, TakesOffTheLineEndAndJoinsTheLines) {
    EXPECT_EQ(SystemMessageLine(u"The system cannot find the file specified.\r\n"),
              u"The system cannot find the file specified.");
    EXPECT_EQ(SystemMessageLine(u"First line.\r\nSecond\tline. \r\n"), u"First line.  Second line.");
    EXPECT_EQ(SystemMessageLine(u"\r\n"), u"");
}
