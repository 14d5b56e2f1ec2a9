#include "report_text.h"

#include "line_end.h"

void AppendReportBlock(std::u16string& text, std::u16string_view block, ReportLayout layout) {
    text.append(block);
    if (layout == ReportLayout::BlocksWithSpacing) text.append(kLineEnd);
}

std::u16string ReportText(const std::vector<ReleaseInspection>& inspections, ReportLayout layout) {
    std::u16string text;
    for (const ReleaseInspection& inspection : inspections) AppendReportBlock(text, FormatReport(inspection), layout);
    return text;
}
