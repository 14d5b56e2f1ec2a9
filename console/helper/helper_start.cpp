#include "helper/helper_start.h"

HelperStart HelperStartFor(std::u16string_view program) {
    std::u16string commandLine;
    commandLine.reserve(program.size() + kFolderHelperSwitch.size() + 3);
    commandLine.append(u"\"").append(program).append(u"\" ").append(kFolderHelperSwitch);
    return {commandLine, kDetachedProcess};
}
