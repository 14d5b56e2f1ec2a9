#include <gtest/gtest.h>

#include "readable_string.h"
#include "utf8.h"

namespace {

struct Case {
    const char* what;
    ValueQuery query;
    std::u16string stored;  // placed at the start of a zeroed buffer
    bool readable;
    std::u16string text;
};

}  // namespace

TEST(ReadableString, AcceptsOnlyTerminatedStringsWithinTheLimit) {
    const std::u16string full(519, u'x');
    const Case cases[] = {
        {"REG_SZ with terminator", {0, 1, 10}, u"C:\\a", true, u"C:\\a"},
        {"REG_EXPAND_SZ is not expanded", {0, 2, 14}, u"%TEMP%", true, u"%TEMP%"},
        {"zero bytes is empty", {0, 1, 0}, u"", true, u""},
        {"only a terminator is empty", {0, 1, 2}, u"", true, u""},
        {"text ends at the first zero", {0, 1, 8}, std::u16string(u"a\0b", 3), true, u"a"},
        {"1,040 bytes ending in zero", {0, 1, 1040}, full, true, full},
        {"failed query", {2, 1, 8}, u"C:\\a", false, u""},
        {"more data", {234, 1, 1042}, full + u'x', false, u""},
        {"REG_BINARY", {0, 3, 8}, u"C:\\a", false, u""},
        {"REG_DWORD", {0, 4, 4}, std::u16string(u"\x0001\0", 2), false, u""},
        {"REG_MULTI_SZ", {0, 7, 10}, u"C:\\a", false, u""},
        {"REG_NONE", {0, 0, 8}, u"C:\\a", false, u""},
        {"odd byte count", {0, 1, 9}, u"C:\\a", false, u""},
        {"one byte", {0, 1, 1}, u"", false, u""},
        {"last unit not zero", {0, 1, 6}, u"C:\\a", false, u""},
        {"count past the limit, status 0", {0, 1, 1042}, full, false, u""},
        {"count far past the buffer", {0, 1, 0xFFFFFFFE}, u"", false, u""},
    };
    for (const Case& c : cases) {
        ValueBuffer buffer{};
        std::copy(c.stored.begin(), c.stored.end(), buffer.begin());
        const auto result = ReadableString(c.query, buffer);
        EXPECT_EQ(result.has_value(), c.readable) << c.what;
        if (result && c.readable) EXPECT_EQ(ToUtf8(std::u16string(*result)), ToUtf8(c.text)) << c.what;
    }
}
