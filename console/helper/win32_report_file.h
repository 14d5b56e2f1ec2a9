// The report file replaced by a helper process (win32_folder_helper.h), so
// that a file server that never answers holds up the helper and not this
// process. Every call exists on Windows XP.
#pragma once

#include <memory>

#include "helper/report_file.h"
#include "helper/win32_helper_conversation.h"

class Win32ReportFile final : public ReportFile {
public:
    std::uint32_t Replace(const std::u16string& path, std::u16string_view text, const Deadline& deadline) override;
    // Starts the helper now, so that its start costs none of the file's time.
    void Prepare() override;

private:
    std::unique_ptr<EarlyHelper> helper_;
};
