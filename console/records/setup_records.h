// The setup records on the whole machine: which product keys below
// HKLM\SOFTWARE\AspenTech\Setup\Products are records at all, in which
// registry view each was listed, and where one release's record was found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "release_catalogue.h"
#include "release_check.h"
#include "system_access.h"

// The parts of the key path template: "SOFTWARE\AspenTech\Setup\Products",
// then the product key "ASPENPLUS%3d", then "Destinations". Taken from the
// template itself, so that the names are spelled in one place.
inline constexpr std::u16string_view kKeyPathTemplate = kKeyPathFormat;
inline constexpr std::size_t kProductKeyEnd = kKeyPathTemplate.rfind(u'\\');
inline constexpr std::size_t kProductKeyStart = kKeyPathTemplate.rfind(u'\\', kProductKeyEnd - 1) + 1;
inline constexpr std::u16string_view kProductsKeyPath = kKeyPathTemplate.substr(0, kProductKeyStart - 1);
inline constexpr std::u16string_view kProductKeyFormat =
    kKeyPathTemplate.substr(kProductKeyStart, kProductKeyEnd - kProductKeyStart);

// The codes a record key name can carry, from 1 up.
inline constexpr std::uint32_t kHighestRecordCode = 99999;

// "ASPENPLUS390", "ASPENPLUS 99": the product key's name for code.
std::u16string ProductKeyName(std::int32_t code);

// The code a product key's name stands for: only a name the key template
// prints for a code from 1 to 99999 ("ASPENPLUS 99", never "ASPENPLUS099"
// or "ASPENPLUS99") is a record. The registry ignores case in names, and so
// does this.
std::optional<std::int32_t> RecordCode(std::u16string_view keyName);

// "present", "absent", "incomplete", "64-bit view only" or "unreadable".
const char* RecordStateName(RecordState state);

struct ListedRecord {
    std::int32_t code;
    RegView view;
};

struct RecordListing {
    std::vector<ListedRecord> records;  // by code, then view
    // The Products key is there but could not be opened or listed to the
    // end: the first Windows error met. A view without the key is no error.
    std::optional<std::uint32_t> error;
    RegView errorView = RegView::Bits32;  // the view that error was met in
};

// A setup record on the machine of a release the run's catalogue does not
// hold: it was seen, but nothing in it was checked.
struct UnknownRecord {
    std::int32_t code;
    int view;                // the registry view it was listed in: 32 or 64
    std::u16string keyPath;  // its Destinations key below HKEY_LOCAL_MACHINE
};

// Every record in every view of the machine.
RecordListing ListSetupRecords(const SystemAccess& system);

// Finds where the release's record is (reading only), then inspects its
// values from the 32-bit view as the dialog does; the record state tells a
// record that is elsewhere, incomplete or unreadable from one that is not
// there. folders tells when its folders are asked about (release_check.h).
ReleaseInspection InspectSetupRecord(std::u16string_view label, std::int32_t code, const SystemAccess& system,
                                     FolderQueries folders);
