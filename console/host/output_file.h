// Replaces a report file whole or not at all, so that a collector reading it
// at any moment sees the last complete report, and a failed run leaves the
// last good one in place: the report goes to a temporary file beside it,
// flushed to disk, which is then moved over it in one step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deadline/deadline.h"

// The few file operations the replacement needs; Windows provides one
// implementation, the unit tests a scripted one. Each gives 0 or the
// Windows error that stopped it.
class FileAccess {
public:
    virtual ~FileAccess() = default;

    struct Written {
        std::uint32_t error;
        bool created;  // whether a file was left behind at path
    };
    // Creates path, which must not exist yet, writes text to it as UTF-8
    // and flushes it to disk. The file is not shared until it is closed.
    virtual Written WriteNew(const std::u16string& path, std::u16string_view text) = 0;
    // Moves from over to in one step, replacing to, written through to disk.
    virtual std::uint32_t MoveReplacing(const std::u16string& from, const std::u16string& to) = 0;
    virtual std::uint32_t Delete(const std::u16string& path) = 0;
    // Whether a folder stands at path.
    virtual bool IsFolder(const std::u16string& path) = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
};

// ERROR_TIMEOUT: a file not replaced within the time it was given.
inline constexpr std::uint32_t kErrorNotWithinDeadline = 1460;

// A folder in the way, told apart from the system's errors (which give
// access denied or file exists for it), so that the message can say what
// to remove: at path itself, or where its temporary file goes. Bit 29
// marks an application's own codes, which Windows never gives.
inline constexpr std::uint32_t kErrorFileIsFolder = 0x20000001;
inline constexpr std::uint32_t kErrorFolderAtTemporary = 0x20000002;

// Errors of a file that another process holds open, besides access denied.
inline constexpr std::uint32_t kErrorSharingViolation = 32;
inline constexpr std::uint32_t kErrorLockViolation = 33;

// How long a reader holding the file may delay its replacement.
inline constexpr std::uint32_t kReplaceRetries = 10;
inline constexpr std::uint32_t kReplaceRetryPauseMs = 10;

// "<path>.tallisk-tmp": in the same folder, so that the move is a rename;
// ending in neither .prom nor .json, so that no collector reads it
// half-written.
std::u16string TemporaryFileFor(const std::u16string& path);

// Removes the temporary file a killed run left behind, if any (one that
// a running run holds open cannot be removed, and that run's report is
// then not overwritten by a second one). Then writes text in the temporary
// file and moves it over path, retrying while a reader holds path. 0, or
// the error, with path as it was and no temporary file left; once the
// deadline has passed, no move is begun: kErrorNotWithinDeadline. A folder
// at path or at the temporary file's name gives kErrorFileIsFolder or
// kErrorFolderAtTemporary.
std::uint32_t ReplaceWhole(FileAccess& files, const std::u16string& path, std::u16string_view text,
                           const Deadline& deadline);
