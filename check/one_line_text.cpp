#include "one_line_text.h"

#include <algorithm>

#include "utf16_units.h"

std::u16string ShownInReport(std::u16string_view text) {
    std::u16string shown(text);
    std::replace_if(shown.begin(), shown.end(), BreaksReportLine, kReplacementCharacter);
    return shown;
}
