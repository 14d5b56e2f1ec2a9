// Why a setup value is not ok, as precisely as the registry and the folder
// query tell it. The report text keeps to its three kinds of line; the
// detail goes to scripts that need to know what to mend.
#pragma once

#include <cstdint>
#include <optional>

#include "system_access.h"
#include "windows_error_codes.h"

enum class ValueDetail {
    None,  // the value is ok

    // Not a readable string (the report says "not found in registry").
    KeyMissing,     // the release's key did not open, so nothing was read
    KeyUnreadable,  // the release's record is there but would not open
    ValueMissing,  // no value of that name
    WrongType,     // stored as another type than REG_SZ or REG_EXPAND_SZ
    TooLong,       // more data than the value buffer takes
    OddByteCount,  // not a whole number of UTF-16 units
    NoTerminator,  // the last stored unit is not zero
    Unreadable,    // the query failed for another reason

    // A readable string that names no folder (the report says "Not a directory").
    Missing,       // the system says nothing is there by that name
    InvalidName,   // the system says no folder can have that name
    IsAFile,       // something is there, but not a folder
    NotAbsolute,   // not a full path, so never asked about
    AccessDenied,  // the system would not tell
    NotReady,      // a drive without its medium
    Unreachable,   // a network path that could not be reached
    Error,         // the attribute query failed for another reason

    // A readable full path whose folder query got no answer in time...
    TimedOut,
    // ... or was never made: the folder helper could not be started, or
    // every place for a waiting helper was taken (helper/helper_start.h).
    HelperNotStarted,
    NoHelperPlace,
};

// The name scripts see: "key missing", "wrong type", "is a file", ...;
// null for None.
const char* ValueDetailName(ValueDetail detail);

// What a failed attribute query's error says about the folder. Missing
// means the system answered that no folder of that name is there (the name
// or its drive does not exist), InvalidName that none can be; the other
// kinds mean it could not look, so the folder may well be there.
ValueDetail FolderQueryFault(const AttributeQuery& query);
