// Replaces the report file that --output names, within the run's deadline.
// Windows does it through a helper process (win32_report_file.h), the unit
// tests with a scripted one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deadline/deadline.h"

class ReportFile {
public:
    virtual ~ReportFile() = default;
    // Replaces the file at path with text (UTF-8, as written to a file or
    // pipe) whole or not at all, by the deadline and its allowance for the
    // output file; 0, or the Windows error that stopped it
    // (kErrorNotWithinDeadline when the time ran out), with the file as it
    // was; or kErrorRenameUnfinished, with the file the old report or the
    // new one.
    virtual std::uint32_t Replace(const std::u16string& path, std::u16string_view text, const Deadline& deadline) = 0;
    // Called as the check starts, when it is to write a report file: what
    // writes it may get ready while the folders are awaited.
    virtual void Prepare() {}
};
