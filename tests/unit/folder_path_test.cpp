#include <gtest/gtest.h>

#include "fake_system_access.h"
#include "folder_path.h"
#include "installed_record.h"
#include "release_check.h"
#include "utf8.h"

TEST(IsFullPath, AcceptsDrivePathsAndUncPathsOnly) {
    const struct {
        std::u16string text;
        bool full;
    } cases[] = {
        {u"C:\\Program Files\\AspenTech", true},
        {u"d:\\", true},
        {u"C:/AspenTech", true},
        {u"\\\\server\\share\\Aspen", true},
        {u"\\\\?\\C:\\AspenTech", true},
        {u"//server/share", true},
        {u"windows", false},
        {u"AspenTech\\GUI", false},
        {u"C:GUI", false},
        {u"C:", false},
        {u"\\GUI", false},
        {u"/GUI", false},
        {u".\\GUI", false},
        {u"..\\GUI", false},
        {u"%ProgramFiles%\\AspenTech", false},
        {u"1:\\x", false},
        {u"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFullPath(c.text), c.full) << ToUtf8(c.text);
}


// The current folder of whoever started the tool must not decide the
// verdict: a text that is not a full path is never looked up.
TEST(InspectRelease, AsksTheFileSystemOnlyAboutFullPaths) {
    FakeSystemAccess machine;
    const std::u16string texts[] = {u"windows", u"C:windows", u"\\windows", u"C:\\windows"};
    const std::u16string names[] = {u"APRSYS240_ENGXEQ", u"APRSYS240_ENG", u"APRSYS240_GUI", u"ASPENPLUS240_GUIFORMS"};
    for (std::size_t i = 0; i < 4; ++i) {
        SetStringValue(machine, 240, names[i], texts[i]);
        machine.SetAttributes(texts[i], 0x10);  // each would resolve to a folder if asked
    }
    EXPECT_EQ(ToUtf8(CheckRelease(u"7.2", 240, machine)),
              "Checking Version 7.2\r\n"
              "APRSYS240_ENGXEQ = windows Not a directory\r\n"
              "APRSYS240_ENG = C:windows Not a directory\r\n"
              "APRSYS240_GUI = \\windows Not a directory\r\n");
    EXPECT_EQ(machine.AttributeQueries(), std::vector<std::u16string>{u"C:\\windows"});
}

// The report shows a safe form, the file system and the inspection keep the
// text exactly as stored.
TEST(InspectRelease, QueriesAndRecordsTheStoredTextUnchanged) {
    const std::u16string stored = u"C:\\a\r\nb";
    FakeSystemAccess machine;
    SetStringValue(machine, 240, u"APRSYS240_ENG", stored);
    const ReleaseInspection inspection = InspectRelease(u"7.2", 240, machine);
    EXPECT_EQ(inspection.values[1].path, stored);
    EXPECT_EQ(machine.AttributeQueries(), std::vector<std::u16string>{stored});
    EXPECT_NE(FormatReport(inspection).find(u"APRSYS240_ENG = C:\\a\uFFFD\uFFFDb Not a directory\r\n"),
              std::u16string::npos);
}
