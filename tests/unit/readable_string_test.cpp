#include <gtest/gtest.h>

#include "readable_text.h"
#include "utf8.h"

namespace {

struct Case {
    const char* what;
    ValueQuery query;
    std::u16string stored;  // placed at the start of a zeroed buffer
    bool readable;
    std::u16string text;
    ValueDetail fault;  // the first condition broken, in the rule's order
    std::optional<std::uint32_t> error;
};

}  // namespace

TEST(ReadableString, AcceptsOnlyTerminatedStringsWithinTheLimit) {
    const std::u16string full(519, u'x');
    const Case cases[] = {
        {"REG_SZ with terminator", {0, 1, 10}, u"C:\\a", true, u"C:\\a", ValueDetail::None, {}},
        {"REG_EXPAND_SZ is not expanded", {0, 2, 14}, u"%TEMP%", true, u"%TEMP%", ValueDetail::None, {}},
        {"zero bytes is empty", {0, 1, 0}, u"", true, u"", ValueDetail::None, {}},
        {"only a terminator is empty", {0, 1, 2}, u"", true, u"", ValueDetail::None, {}},
        {"text ends at the first zero", {0, 1, 8}, std::u16string(u"a\0b", 3), true, u"a", ValueDetail::None, {}},
        {"1,040 bytes ending in zero", {0, 1, 1040}, full, true, full, ValueDetail::None, {}},
        {"failed query", {2, 1, 8}, u"C:\\a", false, u"", ValueDetail::ValueMissing, 2},
        {"more data", {234, 1, 1042}, full + u'x', false, u"", ValueDetail::TooLong, 234},
        {"REG_BINARY", {0, 3, 8}, u"C:\\a", false, u"", ValueDetail::WrongType, {}},
        {"REG_DWORD", {0, 4, 4}, std::u16string(u"\x0001\0", 2), false, u"", ValueDetail::WrongType, {}},
        {"REG_MULTI_SZ", {0, 7, 10}, u"C:\\a", false, u"", ValueDetail::WrongType, {}},
        {"REG_NONE", {0, 0, 8}, u"C:\\a", false, u"", ValueDetail::WrongType, {}},
        {"odd byte count", {0, 1, 9}, u"C:\\a", false, u"", ValueDetail::OddByteCount, {}},
        {"one byte", {0, 1, 1}, u"", false, u"", ValueDetail::OddByteCount, {}},
        {"last unit not zero", {0, 1, 6}, u"C:\\a", false, u"", ValueDetail::NoTerminator, {}},
        {"count past the limit, status 0", {0, 1, 1042}, full, false, u"", ValueDetail::TooLong, {}},
        {"access denied", {5, 1, 8}, u"C:\\a", false, u"", ValueDetail::Unreadable, 5},
        {"more data of another type", {234, 3, 2000}, u"", false, u"", ValueDetail::TooLong, 234},
        {"odd count of another type", {0, 4, 3}, u"", false, u"", ValueDetail::WrongType, {}},
        {"odd count past the limit", {0, 1, 1041}, full, false, u"", ValueDetail::TooLong, {}},
        {"count far past the buffer", {0, 1, 0xFFFFFFFE}, u"", false, u"", ValueDetail::TooLong, {}},
    };
    for (const Case& c : cases) {
        ValueBuffer buffer{};
        std::copy(c.stored.begin(), c.stored.end(), buffer.begin());
        const auto result = ReadableString(c.query, buffer);
        EXPECT_EQ(result.has_value(), c.readable) << c.what;
        const StringReading reading = ReadString(c.query, buffer);
        EXPECT_EQ(reading.text.has_value(), c.readable) << c.what;
        EXPECT_STREQ(ValueDetailName(reading.fault), ValueDetailName(c.fault)) << c.what;
        EXPECT_EQ(reading.error, c.error) << c.what;
        if (result && c.readable) EXPECT_EQ(ToUtf8(std::u16string(*result)), ToUtf8(c.text)) << c.what;
    }
}
