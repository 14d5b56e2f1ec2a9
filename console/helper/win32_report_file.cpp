#include "helper/win32_report_file.h"

#include <windows.h>

#include "helper/folder_query_protocol.h"
#include "helper/win32_helper_conversation.h"
#include "host/output_file.h"
#include "host/win32_file_access.h"
#include "host/win32_handles.h"
#include "host/windows_paths.h"

void Win32ReportFile::Prepare() {
    if (!helper_) helper_ = std::make_unique<EarlyHelper>(kOutputFileAnswerBytes);
}

std::uint32_t Win32ReportFile::Replace(const std::u16string& path, std::u16string_view text,
                                       const Deadline& deadline) {
    // The helper works in another folder: a relative name is made full here.
    std::u16string full(kLongestPathBufferUnits, u'\0');
    const DWORD length = GetFullPathNameW(reinterpret_cast<const wchar_t*>(path.c_str()), kLongestPathBufferUnits,
                                          reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (length == 0) return LastError();
    if (length >= kLongestPathBufferUnits) return ERROR_FILENAME_EXCED_RANGE;
    full.resize(length);
    // The console only the run has (the helper has none). Every other file,
    // a local one too, is the helper's: a disk the system calls fixed may
    // still not answer, and a process with a thread waiting in a lookup
    // cannot end until it returns.
    const bool console = IsConsoleDevice(full);
    full = OpenableForm(std::move(full));
    if (console) {
        Win32FileAccess files;
        return ReplaceWhole(files, full, text, deadline.Until(Allowance::OutputFile));
    }
    std::string request = EncodeOutputFileRequest(
        {deadline.EndTick(Allowance::OutputFileInHelper), std::move(full), std::u16string(text)});
    const HelperReply reply = helper_ ? helper_->Ask(std::move(request), deadline, Allowance::OutputFile)
                                      : AskHelper(std::move(request), kOutputFileAnswerBytes, deadline,
                                                  Allowance::OutputFile);
    if (reply.notStarted != 0) return reply.notStarted;
    const OutputFileAnswer answer = DecodeOutputFileAnswer(reply.answer);
    if (answer.error) return *answer.error;
    return answer.renameBegun ? kErrorRenameUnfinished : kErrorNotWithinDeadline;
}
