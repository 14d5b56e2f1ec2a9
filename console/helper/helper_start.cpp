#include "helper/helper_start.h"

HelperStart HelperStartFor(std::u16string_view program) {
    std::u16string commandLine;
    commandLine.reserve(program.size() + kFolderHelperSwitch.size() + 3);
    commandLine.append(u"\"").append(program).append(u"\" ").append(kFolderHelperSwitch);
    return {commandLine, kDetachedProcess};
}

std::u16string HelperPlaceName(std::u16string_view userSid, HelperWork work, int place) {
    std::u16string name = u"Global\\tallisk-check-";
    name.append(userSid).append(work == HelperWork::Folders ? u"-folders-" : u"-report-file-");
    name.push_back(static_cast<char16_t>(u'0' + place));
    return name;
}
