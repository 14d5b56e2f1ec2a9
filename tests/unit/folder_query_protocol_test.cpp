// What the console and its folder helper say through their pipes: a request
// the helper accepts holds exactly the paths asked about, and anything else
// is refused whole.
#include <gtest/gtest.h>

#include <set>

#include "helper/folder_query_protocol.h"
#include "helper/helper_start.h"
#include "utf8.h"

namespace {

std::string Number(std::uint32_t number) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((number >> shift) & 0xFF));
    return bytes;
}

}  // namespace

TEST(FolderRequest, CarriesEveryPathExactly) {
    const std::vector<std::vector<std::u16string>> requests = {
        {},
        {u"C:\\Aspen\\GUI"},
        {u"\\\\srv\\aspen\\GUI", u"", u"C:\\Program Files (x86)\\\u7528\\\U0001F600",
         std::u16string(u"a\0b", 3), std::u16string(1, char16_t(0xD800)) + u"\uFFFF"},
        {std::u16string(kLongestPathUnits, u'x')},
        std::vector<std::u16string>(1100, u"C:\\A"),
    };
    for (const auto& paths : requests) {
        const std::string bytes = EncodeFolderRequest(paths);
        const auto decoded = DecodeFolderRequest(bytes);
        ASSERT_TRUE(decoded) << paths.size();
        EXPECT_EQ(*decoded, paths);
    }
    EXPECT_EQ(EncodeFolderRequest({u"C:"}), "TLQ1" + Number(1) + Number(2) + std::string("C\0:\0", 4));
}

TEST(FolderRequest, RefusesAnythingButOneWholeRequestWithinItsBounds) {
    const std::string one = EncodeFolderRequest({u"C:\\A", u"D:\\B"});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"another magic", "TLQ2" + one.substr(4)},
        {"only the magic", "TLQ1"},
        {"a count cut short", one.substr(0, 6)},
        {"a path cut short", one.substr(0, one.size() - 1)},
        {"an odd byte more", one + "x"},
        {"a path more than counted", one + Number(0)},
        {"fewer paths than counted", "TLQ1" + Number(3) + one.substr(8)},
        {"more paths counted than the bytes hold", "TLQ1" + Number(0xFFFFFFFF) + Number(0)},
        {"a path too long", "TLQ1" + Number(1) + Number(kLongestPathUnits + 1) +
                                std::string(2 * (kLongestPathUnits + 1), 'x')},
        {"a length past the end", "TLQ1" + Number(1) + Number(0xFFFFFFFF)},
        {"a report file request", EncodeOutputFileRequest({1, u"C:\\r.txt", u"report"})},
    };
    for (const auto& c : cases) EXPECT_FALSE(DecodeFolderRequest(c.bytes)) << c.what;
}

TEST(FolderAnswer, RoundTripsEveryField) {
    const FolderAnswer answers[] = {
        {0, {kDirectoryAttribute, 0}},
        {31, {kInvalidFileAttributes, 53}},
        {1099, {0x80, 0}},
        {0xFFFFFFFF, {0x12345678, 0x9ABCDEF0}},
    };
    for (const FolderAnswer& answer : answers) {
        const FolderAnswer back = DecodeFolderAnswer(EncodeFolderAnswer(answer));
        EXPECT_EQ(back.index, answer.index);
        EXPECT_EQ(back.query.attributes, answer.query.attributes);
        EXPECT_EQ(back.query.error, answer.query.error);
    }
    const FolderAnswerBytes bytes = EncodeFolderAnswer({1, {2, 0x0403}});
    EXPECT_EQ(bytes, (FolderAnswerBytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 4, 0, 0}));
}

TEST(OutputFileRequest, CarriesTheTimeThePathAndTheReportExactly) {
    const OutputFileRequest requests[] = {
        {0, u"", u""},
        {0xFFFFFFF0, u"C:\\col\\tallisk.prom", u"tallisk_unknown_records 0\n"},
        {0xFFFFFFFF, std::u16string(kLongestPathUnits, u'p'), std::u16string(100000, u'\u00e9')},
    };
    for (const OutputFileRequest& request : requests) {
        const auto back = DecodeOutputFileRequest(EncodeOutputFileRequest(request));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->endTick, request.endTick);
        EXPECT_EQ(back->path, request.path);
        EXPECT_EQ(back->report, request.report);
    }
    const std::string one = EncodeOutputFileRequest({0x04030201, u"C:\\r", u"x"});
    EXPECT_EQ(one, "TLW2" + std::string("\x01\x02\x03\x04", 4) + Number(4) + std::string("C\0:\0\\\0r\0", 8) + Number(1) +
                       std::string("x\0", 2));
    for (const std::string& bad : {one.substr(0, one.size() - 1), one + "x", "TLQ1" + one.substr(4),
                                   EncodeFolderRequest({u"C:\\r"}),
                                   "TLW2" + Number(1) + Number(kLongestPathUnits + 1),
                                   "TLW1" + Number(1) + Number(2) + Number(4) + std::string("C\0:\0\\\0r\0", 8) +
                                       Number(1) + std::string("x\0", 2)}) {
        EXPECT_FALSE(DecodeOutputFileRequest(bad)) << bad.size();
    }

    // The answer: whether a rename was begun, and the error once all of it came.
    for (const std::uint32_t error : {0u, 5u, 82u, 1460u, 0xFFFFFFFFu}) {
        for (const bool renamed : {false, true}) {
            const std::string answer = (renamed ? std::string(kRenameBegunNotice) : "") + EncodeOutputFileAnswer(error);
            EXPECT_LE(answer.size(), kOutputFileAnswerBytes);
            const OutputFileAnswer back = DecodeOutputFileAnswer(answer);
            EXPECT_EQ(back.renameBegun, renamed) << error;
            EXPECT_EQ(back.error, error);
            // Cut short, it gives no error, but still the notice if it came.
            for (std::size_t cut = 0; cut < answer.size(); ++cut) {
                const OutputFileAnswer part = DecodeOutputFileAnswer(answer.substr(0, cut));
                EXPECT_FALSE(part.error) << cut;
                EXPECT_EQ(part.renameBegun, renamed && cut > 0) << cut;
            }
        }
    }
    EXPECT_FALSE(DecodeOutputFileAnswer("abcde").error);
    EXPECT_FALSE(DecodeOutputFileAnswer("E" + Number(0) + "x").error);
}

TEST(HelperPlaceName, OnePerUserWorkAndPlaceInTheGlobalNamespace) {
    const std::u16string sid = u"S-1-5-21-1004336348-1177238915-682003330-512";
    EXPECT_EQ(HelperPlaceName(sid, HelperWork::Folders, 1),
              u"Global\\tallisk-check-S-1-5-21-1004336348-1177238915-682003330-512-folders-1");
    EXPECT_EQ(HelperPlaceName(sid, HelperWork::ReportFile, 4),
              u"Global\\tallisk-check-S-1-5-21-1004336348-1177238915-682003330-512-report-file-4");
    std::set<std::u16string> names;
    for (const std::u16string& user : {sid, std::u16string(u"S-1-5-18")}) {
        for (const HelperWork work : {HelperWork::Folders, HelperWork::ReportFile}) {
            for (int place = 1; place <= kHelperPlaces; ++place) names.insert(HelperPlaceName(user, work, place));
        }
    }
    EXPECT_EQ(names.size(), 2u * 2u * kHelperPlaces);
    EXPECT_EQ(kHelperPlaces, 4);
}
