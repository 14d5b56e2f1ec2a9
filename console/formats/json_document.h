// The machine-readable form of a check: one JSON document built from the
// same inspections as the report text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "release_check.h"
#include "records/setup_records.h"

// Whether any of the releases has a problem line in its block: the
// document's "problems".
bool AnyProblem(const std::vector<ReleaseInspection>& inspections);

// "ok", "not found" or "not a directory".
const char* ValueStateName(ValueState state);

// text as a quoted JSON string. The result is plain ASCII: every unit
// outside printable ASCII is written as \uXXXX (surrogate pairs as two
// escapes), so the document survives any code page a remote shell decodes
// it with. A lone surrogate is written as U+FFFD, as in every other form, so
// that strict parsers (I-JSON) read the document.
void AppendJsonString(std::u16string& out, std::u16string_view text);

// The number of the document's shape, as docs/tallisk-check.schema.json
// describes it exactly. The shape without one counts as 1. Every change of
// the shape raises it: a field added, removed, renamed or given another type
// or meaning, a value added to a closed list (a state, a detail), so that a
// document always validates against the schema of its number.
inline constexpr int kJsonSchema = 5;

// Whether the run read the list of setup records, which finds the records
// of releases this tool does not know.
enum class RecordList {
    Listed,
    Unreadable,  // there, but could not be opened or listed to the end
    NotRead,     // the run names its releases, so it answers for those alone
};

// Who wrote the document, on which machine and when, and what the run
// covered besides its releases.
struct JsonHeader {
    std::u16string toolName;
    std::u16string toolVersion;
    std::optional<std::u16string> computer;  // none when the system would not tell
    std::u16string checkedAt;                // UTC, ISO 8601 ending in Z
    std::uint32_t timeoutSeconds;            // the deadline the run kept
    RecordList recordList;
    std::uint32_t recordListError;           // Unreadable: the Windows error
};

// The name of a registry value type ("REG_DWORD"); null for a type without
// one (the document then gives its number).
const char* KnownRegistryTypeName(std::uint32_t type);

// {schema, tool: {name, version}, computer, checkedAt, timeoutSeconds,
//  verdict, problems,
//  releases: [{label, code, keyPath, keyOpened, installed, record[, error],
//              problems, values: [{name, state, path[, pathAltered], detail[, type][, error]}]}],
//  recordList: {state[, error]},
//  unknownRecords: [{code, view, keyPath}]}
// path is null when nothing readable was stored; pathAltered (true) marks a
// path whose stored text held a lone surrogate, written as U+FFFD; detail null for a value
// that is ok; type comes with "wrong type", error wherever a Windows call
// failed (for a release, the open that made its record unreadable).
// Indented, lines ending in CR LF.
// verdict is the run's one verdict by name ("problem", "not checked" or
// "ok"), decided by the caller.
// The document is ASCII, written as UTF-16 text, as the console writes it.
std::u16string ReleasesJsonText(const JsonHeader& header, const std::vector<ReleaseInspection>& inspections,
                                const std::vector<UnknownRecord>& unknownRecords, std::string_view verdict);
