#include "setup_records.h"

#include <algorithm>

#include "release_catalogue.h"
#include "windows_error_codes.h"

namespace {

constexpr std::u16string_view kProductPrefix = u"ASPENPLUS";

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

std::u16string ProductKeyPath(std::int32_t code) {
    return std::u16string(kProductsKeyPath) + u"\\" + ProductKeyName(code);
}

bool NotFound(std::int32_t status) { return status == static_cast<std::int32_t>(kErrorFileNotFound); }

bool HasView(const SystemAccess& system, RegView view) {
    const std::vector<RegView> views = system.RegistryViews();
    return std::find(views.begin(), views.end(), view) != views.end();
}

}  // namespace

std::u16string ProductKeyName(std::int32_t code) { return FormatWithCode(u"ASPENPLUS%3d", code); }

std::optional<std::int32_t> RecordCode(std::u16string_view keyName) {
    if (keyName.size() <= kProductPrefix.size() ||
        !SameIgnoringAsciiCase(keyName.substr(0, kProductPrefix.size()), kProductPrefix)) {
        return std::nullopt;
    }
    const std::u16string_view number = keyName.substr(kProductPrefix.size());
    const std::size_t firstDigit = number.find_first_not_of(u' ');
    if (firstDigit == std::u16string_view::npos || number.size() - firstDigit > 5) return std::nullopt;
    std::int32_t code = 0;
    for (const char16_t unit : number.substr(firstDigit)) {
        if (unit < u'0' || unit > u'9') return std::nullopt;
        code = code * 10 + (unit - u'0');
    }
    if (code < kLowestRecordCode || code > kHighestRecordCode) return std::nullopt;
    // Only the template's own spelling: padding to three, no leading zero.
    if (!SameIgnoringAsciiCase(keyName, ProductKeyName(code))) return std::nullopt;
    return code;
}

const char* RecordStateName(RecordState state) {
    switch (state) {
    case RecordState::Present:
        return "present";
    case RecordState::Absent:
        return "absent";
    case RecordState::Incomplete:
        return "incomplete";
    case RecordState::Only64BitView:
        return "64-bit view only";
    case RecordState::Unreadable:
        return "unreadable";
    }
    return "unreadable";
}

RecordListing ListSetupRecords(const SystemAccess& system) {
    RecordListing listing;
    for (const RegView view : system.RegistryViews()) {
        const SubkeyListing subkeys = system.ListSubkeys(kProductsKeyPath, view);
        // A view without the key holds no record; any other failure leaves
        // records unseen.
        const std::int32_t failure = subkeys.openStatus != 0 ? (NotFound(subkeys.openStatus) ? 0 : subkeys.openStatus)
                                                             : subkeys.listStatus;
        if (failure != 0 && !listing.error) listing.error = static_cast<std::uint32_t>(failure);
        for (const std::u16string& name : subkeys.names) {
            if (const std::optional<std::int32_t> code = RecordCode(name)) listing.records.push_back({*code, view});
        }
    }
    std::sort(listing.records.begin(), listing.records.end(), [](const ListedRecord& a, const ListedRecord& b) {
        return a.code != b.code ? a.code < b.code : a.view < b.view;
    });
    // A key listed twice under one name (case aside) is one record.
    listing.records.erase(std::unique(listing.records.begin(), listing.records.end(),
                                      [](const ListedRecord& a, const ListedRecord& b) {
                                          return a.code == b.code && a.view == b.view;
                                      }),
                          listing.records.end());
    return listing;
}

ReleaseInspection InspectSetupRecord(std::u16string_view label, std::int32_t code, const SystemAccess& system) {
    const KeyOpening destinations = system.OpenKeyInView(KeyPathFor(code), RegView::Bits32);
    ReleaseInspection inspection = InspectValues(label, code, destinations.key.get(), system);
    if (destinations.key) return inspection;

    const auto unreadable = [&inspection](std::int32_t status) {
        inspection.record = RecordState::Unreadable;
        inspection.recordError = static_cast<std::uint32_t>(status);
        return inspection;
    };
    if (!NotFound(destinations.status)) return unreadable(destinations.status);

    const KeyOpening product = system.OpenKeyInView(ProductKeyPath(code), RegView::Bits32);
    if (product.status == 0) {
        inspection.record = RecordState::Incomplete;
        return inspection;
    }
    if (!NotFound(product.status)) return unreadable(product.status);

    inspection.record = RecordState::Absent;
    if (HasView(system, RegView::Bits64)) {
        const KeyOpening elsewhere = system.OpenKeyInView(ProductKeyPath(code), RegView::Bits64);
        if (elsewhere.status == 0) {
            inspection.record = RecordState::Only64BitView;
        } else if (!NotFound(elsewhere.status)) {
            return unreadable(elsewhere.status);
        }
    }
    return inspection;
}
