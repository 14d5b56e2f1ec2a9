#include "sample_machine.h"

namespace {

constexpr std::uint32_t kDword = 4;

// The folders an installer lays out below {root}\AspenTech\<label>.
std::vector<FixturePath> InstalledFolders(const std::u16string& label) {
    std::vector<FixturePath> paths;
    for (const char16_t* folder : {u"Engine", u"Engine\\Xeq", u"GUI", u"GUI\\Forms"}) {
        paths.push_back({u"AspenTech\\" + label + u"\\" + folder, PathKind::Folder});
    }
    return paths;
}

std::vector<CheckCase> MakeSample() {
    return {
        {"2006.5: never installed", u"2006.5", 210, false, false, {}, {},
         u"Checking Version 2006.5\r\n"
         u"Unable to open registry key SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS210\\Destinations\r\n"
         u"APRSYS210_ENGXEQ not found in registry\r\n"
         u"APRSYS210_ENG not found in registry\r\n"
         u"APRSYS210_GUI not found in registry\r\n"
         u"ASPENPLUS210_GUIFORMS not found in registry\r\n"},

        {"7.2: sound", u"7.2", 240, true, false,
         {Sz(u"APRSYS240_ENGXEQ", u"{root}\\AspenTech\\7.2\\Engine\\Xeq"),
          Sz(u"APRSYS240_ENG", u"{root}\\AspenTech\\7.2\\Engine"),
          Sz(u"APRSYS240_GUI", u"{root}\\AspenTech\\7.2\\GUI"),
          Sz(u"ASPENPLUS240_GUIFORMS", u"{root}\\AspenTech\\7.2\\GUI\\Forms")},
         InstalledFolders(u"7.2"),
         u"Checking Version 7.2\r\n"
         u"No problems found.\r\n"},

        // Installed in German, so its folder names are not plain ASCII.
        {"7.3: forms folder deleted", u"7.3", 250, true, false,
         {Sz(u"APRSYS250_ENGXEQ", u"{root}\\AspenTech\\7.3\\Engine\\Xeq"),
          Sz(u"APRSYS250_ENG", u"{root}\\AspenTech\\7.3\\Engine"),
          Sz(u"APRSYS250_GUI", u"{root}\\AspenTech\\7.3\\Benutzeroberfläche"),
          Sz(u"ASPENPLUS250_GUIFORMS", u"{root}\\AspenTech\\7.3\\Benutzeroberfläche\\Formulare")},
         {{u"AspenTech\\7.3\\Engine", PathKind::Folder},
          {u"AspenTech\\7.3\\Engine\\Xeq", PathKind::Folder},
          {u"AspenTech\\7.3\\Benutzeroberfläche", PathKind::Folder}},
         u"Checking Version 7.3\r\n"
         u"ASPENPLUS250_GUIFORMS = {root}\\AspenTech\\7.3\\Benutzeroberfläche\\Formulare Not a directory\r\n"},

        {"7.3.2: engine recorded as a number", u"7.3.2", 260, true, false,
         {Sz(u"APRSYS260_ENGXEQ", u"{root}\\AspenTech\\7.3.2\\Engine\\Xeq"),
          {u"APRSYS260_ENG", kDword, std::u16string(u"\x0104\x0000", 2)},
          Sz(u"APRSYS260_GUI", u"{root}\\AspenTech\\7.3.2\\GUI"),
          Sz(u"ASPENPLUS260_GUIFORMS", u"{root}\\AspenTech\\7.3.2\\GUI\\Forms")},
         InstalledFolders(u"7.3.2"),
         u"Checking Version 7.3.2\r\n"
         u"APRSYS260_ENG not found in registry\r\n"},

        // A value whose text holds a line break: shown on its own line,
        // never as a line of the report's own.
        {"8.0: user interface folder left empty, engine value holding a line break", u"8.0", 270, true, false,
         {Sz(u"APRSYS270_ENGXEQ", u"{root}\\AspenTech\\8.0\\Engine\\Xeq\r\nNo problems found."),
          Sz(u"APRSYS270_ENG", u"{root}\\AspenTech\\8.0\\Engine"),
          Sz(u"APRSYS270_GUI", u""),
          Sz(u"ASPENPLUS270_GUIFORMS", u"{root}\\AspenTech\\8.0\\GUI\\Forms")},
         InstalledFolders(u"8.0"),
         u"Checking Version 8.0\r\n"
         u"APRSYS270_ENGXEQ = {root}\\AspenTech\\8.0\\Engine\\Xeq\uFFFD\uFFFDNo problems found. Not a directory\r\n"
         u"APRSYS270_GUI =  Not a directory\r\n"},

        // A 64-bit installer's record, which the 32-bit view does not show.
        {"8.2: recorded only in the 64-bit view", u"8.2", 280, false, true,
         Only64({Sz(u"APRSYS280_ENGXEQ", u"{root}\\AspenTech\\8.2\\Engine\\Xeq"),
                 Sz(u"APRSYS280_ENG", u"{root}\\AspenTech\\8.2\\Engine"),
                 Sz(u"APRSYS280_GUI", u"{root}\\AspenTech\\8.2\\GUI"),
                 Sz(u"ASPENPLUS280_GUIFORMS", u"{root}\\AspenTech\\8.2\\GUI\\Forms")}),
         InstalledFolders(u"8.2"),
         u"Checking Version 8.2\r\n"
         u"Unable to open registry key SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS280\\Destinations\r\n"
         u"APRSYS280_ENGXEQ not found in registry\r\n"
         u"APRSYS280_ENG not found in registry\r\n"
         u"APRSYS280_GUI not found in registry\r\n"
         u"ASPENPLUS280_GUIFORMS not found in registry\r\n"},

        // Expandable strings are read as written: the one naming a real
        // folder passes, the one behind an environment reference does not.
        {"8.4: expandable paths", u"8.4", 300, true, false,
         {Sz(u"APRSYS300_ENGXEQ", u"%ProgramFiles%\\AspenTech\\8.4\\Engine\\Xeq", kRegExpandSz),
          Sz(u"APRSYS300_ENG", u"{root}\\AspenTech\\8.4\\Engine", kRegExpandSz),
          Sz(u"APRSYS300_GUI", u"{root}\\AspenTech\\8.4\\GUI"),
          Sz(u"ASPENPLUS300_GUIFORMS", u"{root}\\AspenTech\\8.4\\GUI\\Forms")},
         InstalledFolders(u"8.4"),
         u"Checking Version 8.4\r\n"
         u"APRSYS300_ENGXEQ = %ProgramFiles%\\AspenTech\\8.4\\Engine\\Xeq Not a directory\r\n"},

        {"8.6: sound", u"8.6", 320, true, false,
         {Sz(u"APRSYS320_ENGXEQ", u"{root}\\AspenTech\\8.6\\Engine\\Xeq"),
          Sz(u"APRSYS320_ENG", u"{root}\\AspenTech\\8.6\\Engine"),
          Sz(u"APRSYS320_GUI", u"{root}\\AspenTech\\8.6\\GUI"),
          Sz(u"ASPENPLUS320_GUIFORMS", u"{root}\\AspenTech\\8.6\\GUI\\Forms")},
         InstalledFolders(u"8.6"),
         u"Checking Version 8.6\r\n"
         u"No problems found.\r\n"},
    };
}

}  // namespace

const std::vector<CheckCase>& SampleMachine() {
    static const std::vector<CheckCase> sample = MakeSample();
    return sample;
}

std::u16string ExpectedCheckAll(const std::u16string& root) {
    std::u16string text;
    for (const CheckCase& release : SampleMachine()) text += WithRoot(release.expected, root) + u"\r\n";
    return text;
}
