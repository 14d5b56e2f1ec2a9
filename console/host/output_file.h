// Replaces a report file whole or not at all, so that a collector reading it
// at any moment sees the last complete report, and a failed run leaves the
// last good one in place: the report goes to a temporary file beside it,
// flushed to disk, which is then moved over it in one step.
#pragma once

#include <cstddef>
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
    // Opens the device at path, which exists, and writes text to it as UTF-8.
    virtual std::uint32_t WriteDevice(const std::u16string& path, std::u16string_view text) = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
};

// ERROR_TIMEOUT: a file not replaced within the time it was given, and left
// as it was.
inline constexpr std::uint32_t kErrorNotWithinDeadline = 1460;
// ERROR_IO_PENDING: a file whose replacing rename was begun, on a file
// server that had not finished it within the time: it may be either the old
// report or the new one, each whole.
inline constexpr std::uint32_t kErrorRenameUnfinished = 997;
// ERROR_BUSY: not written, as every place for a helper writing a report
// file was taken (helper/helper_start.h).
inline constexpr std::uint32_t kErrorNoHelperPlace = 170;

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

// The longest name of one path component, in UTF-16 units.
inline constexpr std::size_t kLongestComponentUnits = 255;
// The longest path that needs no \\?\ form, in units, without its zero.
inline constexpr std::size_t kLongestPlainPathUnits = 259;

// "<path>.tallisk-tmp": in the same folder, so that the move is a rename;
// ending in neither .prom nor .json, so that no collector reads it
// half-written. A name too long for that suffix is cut, and a number made
// from the whole name takes the cut part's place, so that the temporary's
// name keeps within kLongestComponentUnits.
std::u16string TemporaryFileFor(const std::u16string& path);

// Whether a full path, as GetFullPathNameW gives it, names a device
// ("\\.\NUL", "\\.\COM1": also what "C:\x\nul.txt" becomes).
bool IsDevicePath(std::u16string_view fullPath);
// Whether it is the console, which only the run itself can write: a helper
// has none.
bool IsConsoleDevice(std::u16string_view fullPath);
// The full path as the file is opened: in the \\?\ form once it, or its
// temporary, would pass kLongestPlainPathUnits ("C:\..." as "\\?\C:\...",
// "\\server\share\..." as "\\?\UNC\server\share\...").
std::u16string OpenableForm(std::u16string fullPath);

// A device is written directly, as it can be neither created nor renamed.
// Otherwise removes the temporary file a killed run left behind, if any (one that
// a running run holds open cannot be removed, and that run's report is
// then not overwritten by a second one). Then writes text in the temporary
// file and moves it over path, retrying while a reader holds path. 0, or
// the error, with path as it was and no temporary file left; once the
// deadline has passed, no move is begun: kErrorNotWithinDeadline. A folder
// at path or at the temporary file's name gives kErrorFileIsFolder or
// kErrorFolderAtTemporary.
std::uint32_t ReplaceWhole(FileAccess& files, const std::u16string& path, std::u16string_view text,
                           const Deadline& deadline);
