#include "identity/tool_identity.h"

#include "line_end.h"

// The one place the console's code reads its version definition.
#include "identity/version.h"

std::u16string ToolVersion() {
    std::u16string version;
    for (const char c : std::string_view(TALLISK_CHECK_VERSION_TEXT)) version.push_back(static_cast<char16_t>(c));
    return version;
}

std::u16string ErrorText(std::u16string_view text) {
    return std::u16string(kToolName).append(kAfterToolName).append(text);
}

std::u16string ErrorLine(std::u16string_view text) { return ErrorText(text).append(kLineEnd); }
