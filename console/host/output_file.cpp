#include "host/output_file.h"

#include "text/joined_text.h"
#include "windows_error_codes.h"

namespace {

// A reader holding the file open makes the move fail for a moment.
bool IsPassing(std::uint32_t error) {
    return error == kErrorSharingViolation || error == kErrorAccessDenied || error == kErrorLockViolation;
}

}  // namespace

std::u16string TemporaryFileFor(const std::u16string& path) { return Joined({path, u".tallisk-tmp"}); }

std::uint32_t ReplaceWhole(FileAccess& files, const std::u16string& path, std::u16string_view text,
                           const Deadline& deadline) {
    const auto timeIsUp = [&] { return deadline.MillisecondsLeft() == 0; };
    if (timeIsUp()) return kErrorNotWithinDeadline;
    const std::u16string temporary = TemporaryFileFor(path);
    files.Delete(temporary);
    FileAccess::Written written = files.WriteNew(temporary, text);
    if (written.error == 0 && timeIsUp()) written.error = kErrorNotWithinDeadline;
    if (written.error != 0) {
        if (written.created) {
            files.Delete(temporary);
        } else if (files.IsFolder(temporary)) {
            return kErrorFolderAtTemporary;
        }
        return written.error;
    }
    std::uint32_t error = files.MoveReplacing(temporary, path);
    // A folder denies the move as a reader would: no use waiting for it.
    if (error != 0 && files.IsFolder(path)) error = kErrorFileIsFolder;
    for (std::uint32_t retry = 0; error != 0 && IsPassing(error) && retry < kReplaceRetries; ++retry) {
        files.Pause(kReplaceRetryPauseMs);
        if (timeIsUp()) {
            error = kErrorNotWithinDeadline;
            break;
        }
        error = files.MoveReplacing(temporary, path);
    }
    if (error != 0) files.Delete(temporary);
    return error;
}
