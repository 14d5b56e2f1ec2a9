// Joins report blocks into the text shown for a selection of releases: the
// one rule the dialog's Check All and the console's lists share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release_check.h"

enum class ReportLayout {
    SingleBlock,        // one release on its own: its block and nothing more
    BlocksWithSpacing,  // Check All and other lists: each block, then an empty line
};

// Appends one release's block to the text of a selection laid out so.
void AppendReportBlock(std::u16string& text, std::u16string_view block, ReportLayout layout);

std::u16string ReportText(const std::vector<ReleaseInspection>& inspections, ReportLayout layout);
