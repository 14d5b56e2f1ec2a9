#include "host/output_file.h"

#include "text/joined_text.h"
#include "utf16_units.h"
#include "windows_error_codes.h"

namespace {

// A reader holding the file open makes the move fail for a moment.
bool IsPassing(std::uint32_t error) {
    return error == kErrorSharingViolation || error == kErrorAccessDenied || error == kErrorLockViolation;
}

constexpr std::u16string_view kTemporarySuffix = u".tallisk-tmp";

}  // namespace

std::u16string TemporaryFileFor(const std::u16string& path) {
    const std::size_t name = path.find_last_of(u"\\/") + 1;  // npos + 1: the whole path
    const std::size_t nameUnits = path.size() - name;
    if (nameUnits + kTemporarySuffix.size() <= kLongestComponentUnits) return Joined({path, kTemporarySuffix});
    // "~" and 8 hex digits of the name's FNV-1a hash: two long names that
    // share their start get different temporaries.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = name; i < path.size(); ++i) hash = (hash ^ path[i]) * 16777619u;
    std::u16string mark(9, u'~');
    for (std::size_t i = 8; i > 0; --i, hash >>= 4) mark[i] = u"0123456789abcdef"[hash & 0xF];
    std::size_t keep = kLongestComponentUnits - kTemporarySuffix.size() - mark.size();
    if (IsHighSurrogate(path[name + keep - 1])) --keep;
    return Joined({std::u16string_view(path).substr(0, name + keep), mark, kTemporarySuffix});
}

bool IsDevicePath(std::u16string_view fullPath) { return fullPath.substr(0, 4) == u"\\\\.\\"; }

bool IsConsoleDevice(std::u16string_view fullPath) {
    if (!IsDevicePath(fullPath) || fullPath.size() != 7) return false;
    const std::u16string_view name = fullPath.substr(4);
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    return upper(name[0]) == u'C' && upper(name[1]) == u'O' && upper(name[2]) == u'N';
}

std::u16string OpenableForm(std::u16string fullPath) {
    const bool network = fullPath.substr(0, 2) == u"\\\\";
    const bool prefixed = network && fullPath.size() > 3 && (fullPath[2] == u'?' || fullPath[2] == u'.') &&
                          fullPath[3] == u'\\';
    if (prefixed || fullPath.size() + kTemporarySuffix.size() <= kLongestPlainPathUnits) return fullPath;
    if (network) return Joined({u"\\\\?\\UNC\\", std::u16string_view(fullPath).substr(2)});
    return Joined({u"\\\\?\\", fullPath});
}

std::uint32_t ReplaceWhole(FileAccess& files, const std::u16string& path, std::u16string_view text,
                           const Deadline& deadline) {
    const auto timeIsUp = [&] { return deadline.MillisecondsLeft() == 0; };
    if (timeIsUp()) return kErrorNotWithinDeadline;
    if (IsDevicePath(path)) return files.WriteDevice(path, text);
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
