#include "release_check.h"

#include "cause_words.h"
#include "folder_path.h"
#include "line_end.h"
#include "one_line_text.h"
#include "readable_string.h"
#include "release_catalogue.h"
#ifdef _WIN32
#include "win32_system_access.h"
#endif

namespace {

// Lives for the whole process; filled by the first inspection, and then
// only read. Both programs inspect on one thread alone (the dialog's, and
// the console's main thread: its helper's threads only ask about folders),
// so the first fill needs no lock.
std::vector<std::u16string> s_valueNameFormats;

// A readable value passes only if its text names an existing folder. Its
// folder is asked about at once through askNow, or, without it, left
// awaiting an answer that comes later.
void TakeFolderText(ValueInspection& value, std::u16string_view text, const SystemAccess* askNow) {
    value.path.assign(text);
    // A text that is not a full path would be resolved against the current
    // folder, so it is not asked about at all.
    if (!IsFullPath(value.path)) {
        value.state = ValueState::NotADirectory;
        value.detail = ValueDetail::NotAbsolute;
        return;
    }
    if (askNow) {
        JudgeFolder(value, askNow->FileAttributes(value.path));
    } else {
        value.state = ValueState::NotChecked;
    }
}

}  // namespace

bool AwaitsFolderAnswer(const ValueInspection& value) {
    return value.state == ValueState::NotChecked && value.detail == ValueDetail::None;
}

void JudgeFolder(ValueInspection& value, const AttributeQuery& answer) {
    value.detail = FolderQueryFault(answer);
    value.state = value.detail == ValueDetail::None ? ValueState::Ok : ValueState::NotADirectory;
    if (answer.attributes == kInvalidFileAttributes) value.error = answer.error;
}

void MarkUnanswered(ValueInspection& value, std::uint32_t waitedSeconds) {
    value.state = ValueState::NotChecked;
    value.detail = ValueDetail::TimedOut;
    value.waitedSeconds = waitedSeconds;
}

void MarkNotAsked(ValueInspection& value, std::uint32_t error) {
    value.state = ValueState::NotChecked;
    value.detail = ValueDetail::HelperNotStarted;
    value.error = error;
}

void MarkNoHelperPlace(ValueInspection& value) {
    value.state = ValueState::NotChecked;
    value.detail = ValueDetail::NoHelperPlace;
}

const std::vector<std::u16string>& ValueNameFormats() {
    if (s_valueNameFormats.empty()) {
        s_valueNameFormats.assign(kValueNameTemplates.begin(), kValueNameTemplates.end());
    }
    return s_valueNameFormats;
}

int ReleaseInspection::ProblemCount() const {
    int count = keyOpened ? 0 : 1;
    for (const ValueInspection& value : values) {
        if (value.state == ValueState::NotFound || value.state == ValueState::NotADirectory) ++count;
    }
    return count;
}

bool ReleaseInspection::HasProblem() const { return ProblemCount() != 0; }

int ReleaseInspection::NotCheckedCount() const {
    int count = 0;
    for (const ValueInspection& value : values) {
        if (value.state == ValueState::NotChecked) ++count;
    }
    return count;
}

ReleaseInspection InspectRelease(std::u16string_view label, std::int32_t code, const SystemAccess& system) {
    const std::unique_ptr<RegistryKey> key = system.OpenLocalMachineKey(KeyPathFor(code));
    return InspectValues(label, code, key.get(), system);
}

ReleaseInspection InspectValues(std::u16string_view label, std::int32_t code, const RegistryKey* key,
                                const SystemAccess& system, FolderQueries folders) {
    ReleaseInspection inspection{std::u16string(label), code, KeyPathFor(code), key != nullptr, {}};
    const std::vector<std::u16string>& formats = ValueNameFormats();
    inspection.values.reserve(formats.size());

    ValueBuffer buffer;
    for (const std::u16string& format : formats) {
        ValueInspection value{FormatWithCode(format, code), ValueState::NotFound, {}, ValueDetail::None, 0, {}};
        if (key) {
            buffer.fill(0);
            const ValueQuery query = key->QueryValue(value.name, buffer.data(), kValueByteLimit);
            const StringReading reading = ReadString(query, buffer);
            // Only a value that was read has a type worth keeping.
            if (query.status == 0) value.type = query.type;
            value.detail = reading.fault;
            value.error = reading.error;
            if (reading.text) {
                TakeFolderText(value, *reading.text, folders == FolderQueries::AskNow ? &system : nullptr);
            }
        } else {
            value.detail = ValueDetail::KeyMissing;
        }
        inspection.values.push_back(std::move(value));
    }
    return inspection;
}

std::u16string FormatReport(const ReleaseInspection& inspection) {
    std::u16string block;
    block.append(u"Checking Version ").append(inspection.label).append(kLineEnd);
    if (!inspection.keyOpened) {
        block.append(u"Unable to open registry key ").append(inspection.keyPath).append(kLineEnd);
    }
    for (const ValueInspection& value : inspection.values) {
        switch (value.state) {
        case ValueState::Ok:
            break;
        case ValueState::NotFound:
            block.append(value.name).append(u" not found in registry").append(kLineEnd);
            break;
        case ValueState::NotADirectory:
            block.append(value.name).append(u" = ").append(ShownInReport(value.path)).append(u" Not a directory").append(kLineEnd);
            break;
        case ValueState::NotChecked:
            // Not "Not a directory": the folder may well be there.
            block.append(value.name).append(u" = ").append(ShownInReport(value.path));
            if (value.detail == ValueDetail::HelperNotStarted) {
                block.append(Worded(WordsOf(Cause::HelperNotStarted, &CauseWords::report),
                                    {DecimalText(value.error.value_or(0))}));
            } else if (value.detail == ValueDetail::NoHelperPlace) {
                block.append(Worded(WordsOf(Cause::NoHelperPlace, &CauseWords::report), {}));
            } else {
                block.append(Worded(WordsOf(Cause::NoAnswerInTime, &CauseWords::report), {DecimalText(value.waitedSeconds)}));
            }
            block.append(kLineEnd);
            break;
        }
    }
    if (!inspection.HasProblem() && inspection.NotCheckedCount() == 0) {
        block.append(u"No problems found.").append(kLineEnd);
    }
    return block;
}

std::u16string CheckRelease(std::u16string_view label, std::int32_t code, const SystemAccess& system) {
    return FormatReport(InspectRelease(label, code, system));
}

#ifdef _WIN32
std::u16string CheckRelease(std::u16string_view label, std::int32_t code) {
    return CheckRelease(label, code, ThisMachine());
}
#endif
