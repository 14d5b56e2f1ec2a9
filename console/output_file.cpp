/*
 * Replaces a file by writing the new text to a temporary file beside it and moving that over the
 * target, which is not itself opened for writing here. Leftovers of earlier runs are deleted
 * first, recognised by the same name pattern that TemporaryFileFor builds, so the two functions
 * must change together.
 */
#include "output_file.h"

#include "windows_error_codes.h"

namespace {

constexpr std::u16string_view kTemporarySuffix = u".tallisk-tmp";

// The colon counts too, so that "C:report.txt" splits into "C:" and "report.txt".
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/' || c == u':'; }

// The folder part of path, separator included; empty for a bare name.
std::u16string_view FolderOf(std::u16string_view path) {
    std::size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::u16string_view NameOf(std::u16string_view path) { return path.substr(FolderOf(path).size()); }

// A reader holding the file open makes the move fail for a moment.
bool IsPassing(std::uint32_t error) {
    return error == kErrorSharingViolation || error == kErrorAccessDenied || error == kErrorLockViolation;
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// File names compare without regard to ASCII case, as the file system's
// listing may spell them.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::u16string Decimal(std::uint32_t value) {
    std::u16string digits;
    // The body runs once even for 0, which gives "0" rather than an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    return digits;
}

}  // namespace

// For "out.json" and process 42 this gives "out.json.42.tallisk-tmp": the same folder as the
// target, and a name that differs between running processes.
std::u16string TemporaryFileFor(std::u16string_view path, std::uint32_t processId) {
    std::u16string name(path);
    name.append(u".").append(Decimal(processId)).append(kTemporarySuffix);
    return name;
}

bool IsTemporaryFileOf(std::u16string_view path, std::u16string_view name) {
    const std::u16string_view base = NameOf(path);
    // At equal length there would be no digit between the dot and the suffix. Passing this test
    // also keeps the index and the cuts below in range.
    if (name.size() <= base.size() + 1 + kTemporarySuffix.size()) return false;
    if (!SameName(name.substr(0, base.size()), base) || name[base.size()] != u'.') return false;
    const std::u16string_view rest = name.substr(base.size() + 1);
    if (!SameName(rest.substr(rest.size() - kTemporarySuffix.size()), kTemporarySuffix)) return false;
    const std::u16string_view digits = rest.substr(0, rest.size() - kTemporarySuffix.size());
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

std::uint32_t ReplaceWhole(FileAccess& files, const std::u16string& path, std::u16string_view text) {
    const std::u16string folder(FolderOf(path));
    // The pattern only narrows the listing; each name is then checked in
    // full, whatever characters path holds.
    for (const std::u16string& name : files.FileNames(path + u".*" + std::u16string(kTemporarySuffix))) {
        // Listed names are joined to the folder here, and a failed deletion does not stop the
        // write.
        if (IsTemporaryFileOf(path, name)) files.Delete(folder + name);
    }

    const std::u16string temporary = TemporaryFileFor(path, files.ProcessId());
    const FileAccess::Written written = files.WriteNew(temporary, text);
    if (written.error != 0) {
        // A failed write may leave a partial file, deleted only if this call created it.
        if (written.created) files.Delete(temporary);
        return written.error;
    }
    std::uint32_t error = files.MoveReplacing(temporary, path);
    // Only passing errors are tried again, at most kReplaceRetries times after the first move; any
    // other error ends the loop at once.
    for (std::uint32_t retry = 0; error != 0 && IsPassing(error) && retry < kReplaceRetries; ++retry) {
        files.Pause(kReplaceRetryPauseMs);
        error = files.MoveReplacing(temporary, path);
    }
    if (error != 0) files.Delete(temporary);
    return error;
}
