// Inspects the setup record of one release and reports on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system_access.h"
#include "value_detail.h"

enum class ValueState {
    Ok,             // a readable string naming an existing folder
    NotFound,       // key not open, value missing or not a readable string
    NotADirectory,  // a readable string, but no folder of that name
    NotChecked,     // a readable full path whose folder query got no answer in time, or was never made
};

struct ValueInspection {
    std::u16string name;
    ValueState state;
    std::u16string path;  // the text as stored; empty unless it was readable
    ValueDetail detail = ValueDetail::None;  // why the state is not Ok
    std::uint32_t type = 0;                  // the registry type, when the query told it
    std::optional<std::uint32_t> error;      // the Windows error behind the detail, if any
    std::uint32_t waitedSeconds = 0;         // NotChecked: how long the answer was awaited
};

// Where a release's setup record was found, judged from the status of each
// open across the registry views.
enum class RecordState {
    Present,        // its Destinations key opened in the 32-bit view
    Absent,         // no product key ASPENPLUS<code> in any view
    Incomplete,     // the product key is there, its Destinations key is not
    Only64BitView,  // the product key is in the 64-bit view alone
    Unreadable,     // an open failed otherwise (recordError tells how)
};

// Everything one inspection found; the report text is derived from it.
struct ReleaseInspection {
    std::u16string label;
    std::int32_t code;
    std::u16string keyPath;
    bool keyOpened;
    std::vector<ValueInspection> values;  // in template order
    // Told apart only by the console's inspection across the views; the
    // dialog's reads the 32-bit view alone.
    RecordState record = RecordState::Present;
    std::optional<std::uint32_t> recordError = std::nullopt;  // Unreadable: the Windows error

    // The problem lines of its report block: the key line and one per value
    // that was checked and is not ok.
    int ProblemCount() const;
    bool HasProblem() const;
    // The values whose folder query got no answer: neither sound nor broken.
    int NotCheckedCount() const;
};

// The value-name templates in inspection order, filled on first use.
const std::vector<std::u16string>& ValueNameFormats();

ReleaseInspection InspectRelease(std::u16string_view label, std::int32_t code, const SystemAccess& system);

// When an inspection asks about the folder that a readable full path names:
// at once, or later, with the folders of other releases, by a caller that
// waits for the answers only until a deadline. A value left for later awaits
// its answer (AwaitsFolderAnswer) until JudgeFolder or MarkUnanswered
// settles it; until then it reads as not checked.
enum class FolderQueries { AskNow, Later };

// The same inspection of the values below a key already opened (or not:
// null), keyOpened told by key.
ReleaseInspection InspectValues(std::u16string_view label, std::int32_t code, const RegistryKey* key,
                                const SystemAccess& system, FolderQueries folders = FolderQueries::AskNow);

bool AwaitsFolderAnswer(const ValueInspection& value);
// Settles a value awaiting its answer with the folder query's answer...
void JudgeFolder(ValueInspection& value, const AttributeQuery& answer);
// ... or with none: no answer came within waitedSeconds ...
void MarkUnanswered(ValueInspection& value, std::uint32_t waitedSeconds);
// ... or the folder was never asked about: the folder helper could not be
// started, for the Windows error given.
void MarkNotAsked(ValueInspection& value, std::uint32_t error);
// Marks a value whose folder query was not made because every place for a
// waiting helper was taken.
void MarkNoHelperPlace(ValueInspection& value);

// The report block: CR LF-terminated lines naming the release and each
// problem or value not checked, or "No problems found." when every value was
// checked and none has a problem.
std::u16string FormatReport(const ReleaseInspection& inspection);

std::u16string CheckRelease(std::u16string_view label, std::int32_t code, const SystemAccess& system);

#ifdef _WIN32
// Against this machine's registry and file system.
std::u16string CheckRelease(std::u16string_view label, std::int32_t code);
#endif
