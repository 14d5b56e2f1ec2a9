/*
 * Tells which product keys are setup records and where one release's record lies. Key names and
 * codes are converted through the one template, so a name counts only if printing its code gives
 * it back. ListSetupRecords gathers the records of each view into one ordered list, while
 * InspectSetupRecord has the values inspected from the 32-bit view and looks further only when the
 * Destinations key did not open there.
 */
#include "records/setup_records.h"

#include "cause_words.h"
#include "text/joined_text.h"
#include "release_catalogue.h"
#include "text/whole_number.h"
#include "windows_error_codes.h"

namespace {

// "ASPENPLUS": what comes before the code.
constexpr std::u16string_view kProductPrefix = kProductKeyFormat.substr(0, kProductKeyFormat.find(u'%'));

char16_t FoldedUnit(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldedUnit(a[i]) != FoldedUnit(b[i])) return false;
    }
    return true;
}

// Keeps records ordered by code, then view, each once (a key listed twice
// under one name, case aside, is one record). Listings are short.
void AddInOrder(std::vector<ListedRecord>& records, ListedRecord record) {
    // The search stops at the first record not ordered before the new one, the only place an equal
    // one can stand. With 390 in the 32-bit view listed, 390 in the 64-bit view goes after it, and
    // a second 390 in the 32-bit view is dropped.
    auto at = records.begin();
    while (at != records.end() && (at->code < record.code || (at->code == record.code && at->view < record.view))) ++at;
    if (at != records.end() && at->code == record.code && at->view == record.view) return;
    records.insert(at, record);
}

// The product key itself, one level above the Destinations key.
std::u16string ProductKeyPath(std::int32_t code) {
    return Joined({kProductsKeyPath, u"\\", ProductKeyName(code)});
}

bool NotFound(std::int32_t status) { return status == static_cast<std::int32_t>(kErrorFileNotFound); }

}  // namespace

std::u16string ProductKeyName(std::int32_t code) { return FormatWithCode(kProductKeyFormat, code); }

// "ASPENPLUS 99" leaves " 99" after the prefix, which gives 99, and printing 99 yields the same
// name. "ASPENPLUS099" also gives 99, but fails that last comparison.
std::optional<std::int32_t> RecordCode(std::u16string_view keyName) {
    if (keyName.size() <= kProductPrefix.size() ||
        !SameIgnoringAsciiCase(keyName.substr(0, kProductPrefix.size()), kProductPrefix)) {
        return std::nullopt;
    }
    const std::u16string_view digits = keyName.substr(kProductPrefix.size());
    const std::size_t firstDigit = digits.find_first_not_of(u' ');
    // Five digits are enough for kHighestRecordCode; a rest of nothing but spaces has no code.
    if (firstDigit == std::u16string_view::npos || digits.size() - firstDigit > 5) return std::nullopt;
    const std::optional<std::uint32_t> number = WholeNumber(digits.substr(firstDigit), kHighestRecordCode);
    if (!number) return std::nullopt;
    const auto code = static_cast<std::int32_t>(*number);
    // Only the template's own spelling: padding to three, no leading zero.
    if (!SameIgnoringAsciiCase(keyName, ProductKeyName(code))) return std::nullopt;
    return code;
}

const char* RecordStateName(RecordState state) {
    switch (state) {
    case RecordState::Present:
        return "present";
    case RecordState::Absent:
        return JsonNameOf(Cause::RecordAbsent);
    case RecordState::Incomplete:
        return JsonNameOf(Cause::RecordIncomplete);
    case RecordState::Only64BitView:
        return JsonNameOf(Cause::RecordOnly64BitView);
    case RecordState::Unreadable:
        break;
    }
    // Unreadable leaves the switch to end here, so that every path returns a name.
    return JsonNameOf(Cause::RecordUnreadable);
}

RecordListing ListSetupRecords(const SystemAccess& system) {
    RecordListing listing;
    for (const RegView view : {RegView::Bits32, RegView::Bits64}) {
        // Without a separate 64-bit view there is only the first one to list.
        if (view == RegView::Bits64 && !system.Has64BitView()) break;
        const SubkeyListing subkeys = system.ListSubkeys(std::u16string(kProductsKeyPath), view);
        // A view without the key holds no record; any other failure leaves
        // records unseen.
        const std::int32_t failure = subkeys.openStatus != 0 ? (NotFound(subkeys.openStatus) ? 0 : subkeys.openStatus)
                                                             : subkeys.listStatus;
        // Only the first failure is kept, so the 32-bit view's error wins when both fail. Names
        // listed before a failure are still taken in below.
        if (failure != 0 && !listing.error) {
            listing.error = static_cast<std::uint32_t>(failure);
            listing.errorView = view;
        }
        for (const std::u16string& name : subkeys.names) {
            if (const std::optional<std::int32_t> code = RecordCode(name)) AddInOrder(listing.records, {*code, view});
        }
    }
    return listing;
}

namespace {

// Where a record is that did not open in the 32-bit view: not found there
// gives a status of kErrorFileNotFound; recordError is set with Unreadable.
void LocateMissingRecord(ReleaseInspection& inspection, std::int32_t destinationsStatus, const SystemAccess& system) {
    // failure carries the status of the latest opening through each step. The search goes on only
    // while that status is "not found"; any other error ends it as Unreadable.
    std::int32_t failure = destinationsStatus;
    if (NotFound(failure)) {
        const std::u16string product = ProductKeyPath(inspection.code);
        failure = system.OpenKeyInView(product, RegView::Bits32).status;
        // The product key opens although its Destinations key was not found, so the record is
        // there but incomplete.
        if (failure == 0) {
            inspection.record = RecordState::Incomplete;
            return;
        }
        if (NotFound(failure) && system.Has64BitView()) {
            failure = system.OpenKeyInView(product, RegView::Bits64).status;
            if (failure == 0) {
                inspection.record = RecordState::Only64BitView;
                return;
            }
        }
    }
    // If the 64-bit view was tried, its status decides: "not found" in the 32-bit view followed by
    // a refused opening in the 64-bit one gives Unreadable, not Absent.
    if (NotFound(failure)) {
        inspection.record = RecordState::Absent;
    } else {
        inspection.record = RecordState::Unreadable;
        inspection.recordError = static_cast<std::uint32_t>(failure);
        // Its values were not read because the record was not, not because
        // they are missing.
        for (ValueInspection& value : inspection.values) value.detail = ValueDetail::KeyUnreadable;
    }
}

}  // namespace

ReleaseInspection InspectSetupRecord(std::u16string_view label, std::int32_t code, const SystemAccess& system,
                                     FolderQueries folders) {
    // destinations stays in scope while InspectValues uses its key, which is null when the opening
    // failed. LocateMissingRecord must come after, since it changes the record state and the value
    // details of the finished inspection.
    const KeyOpening destinations = system.OpenKeyInView(KeyPathFor(code), RegView::Bits32);
    ReleaseInspection inspection = InspectValues(label, code, destinations.key.get(), system, folders);
    if (!destinations.key) LocateMissingRecord(inspection, destinations.status, system);
    return inspection;
}
