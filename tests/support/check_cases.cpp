#include "check_cases.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

FixtureValue Raw(std::u16string name, std::uint32_t type, std::u16string units, bool oddByte = false) {
    return {std::move(name), type, std::move(units), oddByte};
}

// Release 7.2's four values naming four existing folders.
std::vector<FixtureValue> Sound240() {
    return {Sz(u"APRSYS240_ENGXEQ", u"{root}\\engxeq"), Sz(u"APRSYS240_ENG", u"{root}\\eng"),
            Sz(u"APRSYS240_GUI", u"{root}\\gui"), Sz(u"ASPENPLUS240_GUIFORMS", u"{root}\\guiforms")};
}

std::vector<FixturePath> Folders240() {
    return {{u"engxeq", PathKind::Folder}, {u"eng", PathKind::Folder},
            {u"gui", PathKind::Folder}, {u"guiforms", PathKind::Folder}};
}

std::vector<FixtureValue> Replace(std::vector<FixtureValue> values, std::size_t index, FixtureValue value) {
    values.at(index) = std::move(value);
    return values;
}

const std::u16string kNoRecord240 =
    u"Checking Version 7.2\r\n"
    u"Unable to open registry key SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS240\\Destinations\r\n"
    u"APRSYS240_ENGXEQ not found in registry\r\n"
    u"APRSYS240_ENG not found in registry\r\n"
    u"APRSYS240_GUI not found in registry\r\n"
    u"ASPENPLUS240_GUIFORMS not found in registry\r\n";

const std::u16string kSound240 = u"Checking Version 7.2\r\nNo problems found.\r\n";

std::u16string Repeat(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

std::vector<CheckCase> MakeCases() {
    // {root}\ plus a name of n units gives a path of root + 1 + n units; the
    // long-data cases use a path that needs no root so their size is exact.
    const std::u16string path519 = u"C:\\" + Repeat(u'x', 516);  // 519 units + zero = 1,040 bytes
    const std::u16string path520 = u"C:\\" + Repeat(u'x', 517);  // 520 units + zero = 1,042 bytes

    return {
        {"no record", u"7.2", 240, false, false, {}, {}, kNoRecord240},
        {"sound record", u"7.2", 240, true, false, Sound240(), Folders240(), kSound240},
        {"key without values", u"7.2", 240, true, false, {}, {},
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ not found in registry\r\n"
         u"APRSYS240_ENG not found in registry\r\n"
         u"APRSYS240_GUI not found in registry\r\n"
         u"ASPENPLUS240_GUIFORMS not found in registry\r\n"},
        {"record only in the 64-bit view", u"7.2", 240, false, true,
         Only64(Sound240()),
         Folders240(), kNoRecord240},
        {"other value types are not found", u"7.2", 240, true, false,
         [] {
             auto values = Sound240();
             values[0] = Raw(u"APRSYS240_ENGXEQ", kRegDword, std::u16string(u"\x0001\x0000", 2));
             // Binary data holding a perfectly good path is still not a string.
             values[1] = Raw(u"APRSYS240_ENG", kRegBinary, std::u16string(u"{root}\\eng") + u'\0');
             values[2] = Raw(u"APRSYS240_GUI", kRegMultiSz, std::u16string(u"{root}\\gui") + u'\0' + u'\0');
             return values;
         }(),
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ not found in registry\r\n"
         u"APRSYS240_ENG not found in registry\r\n"
         u"APRSYS240_GUI not found in registry\r\n"},
        {"empty strings are readable and not folders", u"7.2", 240, true, false,
         Replace(Replace(Sound240(), 1, Raw(u"APRSYS240_ENG", kRegSz, u"")), 3,
                 Sz(u"ASPENPLUS240_GUIFORMS", u"")),
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENG =  Not a directory\r\n"
         u"ASPENPLUS240_GUIFORMS =  Not a directory\r\n"},
        {"a file and a missing path are not folders", u"7.2", 240, true, false,
         Replace(Replace(Sound240(), 0, Sz(u"APRSYS240_ENGXEQ", u"{root}\\setup.log")), 2,
                 Sz(u"APRSYS240_GUI", u"{root}\\missing\\GUI")),
         {{u"setup.log", PathKind::File}, {u"eng", PathKind::Folder}, {u"guiforms", PathKind::Folder}},
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ = {root}\\setup.log Not a directory\r\n"
         u"APRSYS240_GUI = {root}\\missing\\GUI Not a directory\r\n"},
        {"expandable strings are not expanded", u"7.2", 240, true, false,
         Replace(Replace(Sound240(), 1, Sz(u"APRSYS240_ENG", u"%SystemRoot%", kRegExpandSz)), 2,
                 Sz(u"APRSYS240_GUI", u"{root}\\gui", kRegExpandSz)),
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENG = %SystemRoot% Not a directory\r\n"},
        {"data over 1,040 bytes is not found, 1,040 bytes is read", u"7.2", 240, true, false,
         Replace(Replace(Sound240(), 0, Sz(u"APRSYS240_ENGXEQ", path520)), 1, Sz(u"APRSYS240_ENG", path519)),
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ not found in registry\r\n"
         u"APRSYS240_ENG = " + path519 + u" Not a directory\r\n"},
        {"odd byte counts and missing terminators are not found", u"7.2", 240, true, false,
         Replace(Replace(Replace(Sound240(), 0, Raw(u"APRSYS240_ENGXEQ", kRegSz, u"{root}\\engxeq", false)), 1,
                         Raw(u"APRSYS240_ENG", kRegSz, std::u16string(u"{root}\\eng") + u'\0', true)),
                 3, Raw(u"ASPENPLUS240_GUIFORMS", kRegSz, u"", true)),
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ not found in registry\r\n"
         u"APRSYS240_ENG not found in registry\r\n"
         u"ASPENPLUS240_GUIFORMS not found in registry\r\n"},
        {"text ends at the first zero unit", u"7.2", 240, true, false,
         Replace(Replace(Sound240(), 0,
                         Raw(u"APRSYS240_ENGXEQ", kRegSz,
                             std::u16string(u"{root}\\engxeq") + u'\0' + u"{root}\\nowhere" + u'\0')),
                 3,
                 Raw(u"ASPENPLUS240_GUIFORMS", kRegSz,
                     std::u16string(u"{root}\\nowhere") + u'\0' + u"{root}\\guiforms" + u'\0')),
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"ASPENPLUS240_GUIFORMS = {root}\\nowhere Not a directory\r\n"},
        {"value names are matched without regard to case", u"7.2", 240, true, false,
         Replace(Sound240(), 2, Sz(u"aprsys240_gui", u"{root}\\gui")), Folders240(), kSound240},
        {"non-ASCII folder names survive", u"8.6", 320, true, false,
         {Sz(u"APRSYS320_ENGXEQ", u"{root}\\Ingeniería"), Sz(u"APRSYS320_ENG", u"{root}\\Ingeniería"),
          Sz(u"APRSYS320_GUI", u"{root}\\用户界面"), Sz(u"ASPENPLUS320_GUIFORMS", u"{root}\\Formulaire é")},
         {{u"Ingeniería", PathKind::Folder}, {u"用户界面", PathKind::Folder}},
         u"Checking Version 8.6\r\n"
         u"ASPENPLUS320_GUIFORMS = {root}\\Formulaire é Not a directory\r\n"},
        {"a problem on every kind of line, in template order", u"2006.5", 210, true, false,
         {Sz(u"APRSYS210_ENGXEQ", u"{root}\\a"), Sz(u"APRSYS210_GUI", u"{root}\\b"),
          Raw(u"ASPENPLUS210_GUIFORMS", kRegSz, u"{root}")},
         {{u"a", PathKind::Folder}},
         u"Checking Version 2006.5\r\n"
         u"APRSYS210_ENG not found in registry\r\n"
         u"APRSYS210_GUI = {root}\\b Not a directory\r\n"
         u"ASPENPLUS210_GUIFORMS not found in registry\r\n"},
        {"control characters in stored text are shown as U+FFFD", u"7.2", 240, true, false,
         {Sz(u"APRSYS240_ENGXEQ", u"{root}\\engxeq\r\nNo problems found."),
          Sz(u"APRSYS240_ENG", u"{root}\\eng\nAPRSYS240_ENG not found in registry"),
          Sz(u"APRSYS240_GUI", u"{root}\\gui\tTab"),
          Sz(u"ASPENPLUS240_GUIFORMS", u"{root}\\guiforms\x1b[2J\x7f")},
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ = {root}\\engxeq\uFFFD\uFFFDNo problems found. Not a directory\r\n"
         u"APRSYS240_ENG = {root}\\eng\uFFFDAPRSYS240_ENG not found in registry Not a directory\r\n"
         u"APRSYS240_GUI = {root}\\gui\uFFFDTab Not a directory\r\n"
         u"ASPENPLUS240_GUIFORMS = {root}\\guiforms\uFFFD[2J\uFFFD Not a directory\r\n"},
        // Line splitters other than CR LF (Python's splitlines, JavaScript)
        // end a line at these too, so a pasted report must not hold them.
        {"Unicode line ends in stored text are shown as U+FFFD", u"7.2", 240, true, false,
         {Sz(u"APRSYS240_ENGXEQ", u"{root}\\engxeq\u2028No problems found."),
          Sz(u"APRSYS240_ENG", u"{root}\\eng\u2029APRSYS240_ENG not found in registry"),
          Sz(u"APRSYS240_GUI", u"{root}\\gui\u0085Checking Version 8.6"),
          Sz(u"ASPENPLUS240_GUIFORMS", u"{root}\\guiforms")},
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ = {root}\\engxeq\uFFFDNo problems found. Not a directory\r\n"
         u"APRSYS240_ENG = {root}\\eng\uFFFDAPRSYS240_ENG not found in registry Not a directory\r\n"
         u"APRSYS240_GUI = {root}\\gui\uFFFDChecking Version 8.6 Not a directory\r\n"},
        // The folders exist below the root, and the check runs with the root
        // as its current folder: only the full path may pass.
        {"texts that are not full paths are not folders", u"7.2", 240, true, false,
         {Sz(u"APRSYS240_ENGXEQ", u"engxeq"), Sz(u"APRSYS240_ENG", u"{drive}eng"),
          Sz(u"APRSYS240_GUI", u"{root}\\gui"), Sz(u"ASPENPLUS240_GUIFORMS", u"{rooted}\\guiforms")},
         Folders240(),
         u"Checking Version 7.2\r\n"
         u"APRSYS240_ENGXEQ = engxeq Not a directory\r\n"
         u"APRSYS240_ENG = {drive}eng Not a directory\r\n"
         u"ASPENPLUS240_GUIFORMS = {rooted}\\guiforms Not a directory\r\n"},
    };
}

}  // namespace

const std::vector<CheckCase>& CheckCases() {
    static const std::vector<CheckCase> cases = MakeCases();
    return cases;
}

FixtureValue Sz(std::u16string name, std::u16string text, std::uint32_t type) {
    text.push_back(u'\0');
    return {std::move(name), type, std::move(text)};
}

std::vector<FixtureValue> Only64(std::vector<FixtureValue> values) {
    for (FixtureValue& value : values) value.view = View::Registry64Only;
    return values;
}

void PrintTo(const CheckCase& testCase, std::ostream* out) { *out << testCase.name; }

namespace {

std::u16string ReplaceAll(std::u16string text, const std::u16string& marker, const std::u16string& with) {
    for (std::size_t at = text.find(marker); at != std::u16string::npos; at = text.find(marker, at + with.size())) {
        text.replace(at, marker.size(), with);
    }
    return text;
}

}  // namespace

std::u16string WithRoot(std::u16string text, const std::u16string& root) {
    // A root starts with a drive ("C:\..."), which the two shorter markers
    // split off.
    const std::size_t drive = std::min<std::size_t>(root.size(), 2);
    text = ReplaceAll(std::move(text), u"{root}", root);
    text = ReplaceAll(std::move(text), u"{drive}", root.substr(0, drive));
    return ReplaceAll(std::move(text), u"{rooted}", root.substr(drive));
}

std::vector<std::uint8_t> LittleEndianBytes(std::u16string_view units) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> TerminatedStringBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes = LittleEndianBytes(text);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<std::uint8_t> ValueBytes(const FixtureValue& value, const std::u16string& root) {
    std::vector<std::uint8_t> bytes = LittleEndianBytes(WithRoot(value.units, root));
    if (value.oddByte) bytes.push_back(0x41);
    return bytes;
}
