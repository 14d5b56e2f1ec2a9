// The setup records of the whole machine on the in-memory seam: which key
// names are records, the listing in one and two views, and where a release's
// record was found, from the status of each open.
#include <gtest/gtest.h>

#include "fake_system_access.h"
#include "installed_record.h"
#include "release_catalogue.h"
#include "release_check.h"
#include "records/setup_records.h"
#include "utf8.h"
#include "windows_error_codes.h"

namespace {

constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kKeyDeleted = 1018;  // ERROR_KEY_DELETED: a key that went while it was listed

std::u16string ProductPath(std::int32_t code) { return std::u16string(kProductsKeyPath) + u"\\" + ProductKeyName(code); }

std::string Listed(const RecordListing& listing) {
    std::string text;
    for (const ListedRecord& record : listing.records) {
        text += std::to_string(record.code) + "/" + std::to_string(static_cast<int>(record.view)) + " ";
    }
    return text;
}

}  // namespace

TEST(RecordCode, OnlyNamesTheKeyTemplatePrintsForCodesFrom1To99999) {
    const struct {
        std::u16string name;
        std::optional<std::int32_t> code;
    } cases[] = {
        {u"ASPENPLUS390", 390},
        {u"ASPENPLUS320", 320},
        {u"ASPENPLUS 99", 99},    // padded to three
        {u"ASPENPLUS  1", 1},
        {u"ASPENPLUS100", 100},
        {u"ASPENPLUS1000", 1000}, // longer numbers whole
        {u"ASPENPLUS99999", 99999},
        {u"aspenplus390", 390},   // the registry ignores case in names
        {u"AspenPlus 42", 42},
        {u"ASPENPLUS99", std::nullopt},  // not what the template prints
        {u"ASPENPLUS099", std::nullopt},
        {u"ASPENPLUS0390", std::nullopt},
        {u"ASPENPLUS   1", std::nullopt},
        {u"ASPENPLUS  0", std::nullopt},
        {u"ASPENPLUS000", std::nullopt},
        {u"ASPENPLUS100000", std::nullopt},
        {u"ASPENPLUS-12", std::nullopt},
        {u"ASPENPLUS+12", std::nullopt},
        {u"ASPENPLUS", std::nullopt},
        {u"ASPENPLUS   ", std::nullopt},
        {u"ASPENPLUS390 ", std::nullopt},
        {u"ASPENPLUS390x", std::nullopt},
        {u"ASPENPLUS3 90", std::nullopt},
        {u"ASPENPLUS\uff13\uff19\uff10", std::nullopt},  // full-width digits
        {u"ASPENPLUSX390", std::nullopt},
        {u"APRSYS390", std::nullopt},
        {u"ASPEN PLUS390", std::nullopt},
        {u"Destinations", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(RecordCode(c.name), c.code) << ToUtf8(c.name);
}

TEST(ProductKeyName, IsTheKeyPathsOwnSpelling) {
    for (const std::int32_t code : {1, 99, 210, 390, 1000, 99999}) {
        EXPECT_EQ(std::u16string(kProductsKeyPath) + u"\\" + ProductKeyName(code) + u"\\Destinations", KeyPathFor(code));
    }
}

TEST(ListSetupRecords, ListsEveryViewByCodeThenViewAndIgnoresOtherNames) {
    FakeSystemAccess machine;
    machine.AddKey(KeyPathFor(390), RegView::Bits32);
    machine.AddKey(KeyPathFor(99), RegView::Bits64);
    machine.AddKey(KeyPathFor(12345), RegView::Bits32);
    machine.AddKey(ProductPath(320), RegView::Bits32);  // a product key without Destinations is a record too
    machine.AddKey(KeyPathFor(320), RegView::Bits64);
    machine.AddKey(KeyPathFor(390), RegView::Bits64);
    for (const char16_t* other : {u"ASPENPLUS099", u"ASPENPLUS99", u"APRSYS390", u"HYSYS", u"ASPENPLUS390X"}) {
        machine.AddKey(std::u16string(kProductsKeyPath) + u"\\" + other, RegView::Bits32);
    }
    machine.AddKey(u"SOFTWARE\\AspenTech\\Setup\\Other\\ASPENPLUS500");

    const RecordListing both = ListSetupRecords(machine);
    EXPECT_EQ(Listed(both), "99/64 320/32 320/64 390/32 390/64 12345/32 ");
    EXPECT_FALSE(both.error);

    // 32-bit Windows: one view, and the records that only a 64-bit view
    // would hold are not there to see.
    machine.SetSingleView();
    const RecordListing one = ListSetupRecords(machine);
    EXPECT_EQ(Listed(one), "320/32 390/32 12345/32 ");
    EXPECT_FALSE(one.error);
}

TEST(ListSetupRecords, AMissingProductsKeyIsNoRecordAndAnyOtherFailureIsAnError) {
    EXPECT_EQ(Listed(ListSetupRecords(FakeSystemAccess())), "");
    EXPECT_FALSE(ListSetupRecords(FakeSystemAccess()).error);

    const struct {
        const char* what;
        RegView view;
        bool listing;  // the key opened and its listing failed
        std::int32_t status;
        const char* records;
    } cases[] = {
        {"32-bit Products denied", RegView::Bits32, false, kAccessDenied, "400/64 "},
        {"64-bit Products denied", RegView::Bits64, false, kAccessDenied, "390/32 391/32 "},
        {"32-bit listing cut short", RegView::Bits32, true, kKeyDeleted, "390/32 400/64 "},
        {"64-bit listing cut short", RegView::Bits64, true, kKeyDeleted, "390/32 391/32 400/64 "},
    };
    for (const auto& c : cases) {
        FakeSystemAccess machine;
        machine.AddKey(KeyPathFor(390), RegView::Bits32);
        machine.AddKey(KeyPathFor(391), RegView::Bits32);
        machine.AddKey(KeyPathFor(400), RegView::Bits64);
        if (c.listing) {
            machine.SetListFailure(std::u16string(kProductsKeyPath), c.view, c.status);
        } else {
            machine.SetOpenFailure(std::u16string(kProductsKeyPath), c.view, c.status);
        }
        const RecordListing listing = ListSetupRecords(machine);
        EXPECT_EQ(listing.error, static_cast<std::uint32_t>(c.status)) << c.what;
        EXPECT_EQ(listing.errorView, c.view) << c.what;
        // What was seen before the failure is still named.
        EXPECT_EQ(Listed(listing), c.records) << c.what;
    }
}

TEST(ListSetupRecords, KeepsTheFirstErrorAndItsView) {
    FakeSystemAccess machine;
    machine.SetOpenFailure(std::u16string(kProductsKeyPath), RegView::Bits32, kKeyDeleted);
    machine.SetOpenFailure(std::u16string(kProductsKeyPath), RegView::Bits64, kAccessDenied);
    const RecordListing listing = ListSetupRecords(machine);
    EXPECT_EQ(listing.error, static_cast<std::uint32_t>(kKeyDeleted));
    EXPECT_EQ(listing.errorView, RegView::Bits32);
}

TEST(InspectSetupRecord, TellsWhereTheRecordIsFromTheStatusOfEachOpen) {
    const std::u16string destinations = KeyPathFor(240);
    const std::u16string product = ProductPath(240);
    const struct {
        const char* what;
        void (*place)(FakeSystemAccess&, const std::u16string& destinations, const std::u16string& product);
        bool singleView;
        RecordState record;
        std::optional<std::uint32_t> error;
    } cases[] = {
        {"nothing", [](FakeSystemAccess&, const std::u16string&, const std::u16string&) {}, false,
         RecordState::Absent, {}},
        {"Destinations in the 32-bit view",
         [](FakeSystemAccess& m, const std::u16string& d, const std::u16string&) { m.AddKey(d, RegView::Bits32); },
         false, RecordState::Present, {}},
        {"in both views",
         [](FakeSystemAccess& m, const std::u16string& d, const std::u16string&) {
             m.AddKey(d, RegView::Bits32);
             m.AddKey(d, RegView::Bits64);
         },
         false, RecordState::Present, {}},
        {"the product key alone",
         [](FakeSystemAccess& m, const std::u16string&, const std::u16string& p) { m.AddKey(p, RegView::Bits32); },
         false, RecordState::Incomplete, {}},
        {"Destinations in the 64-bit view only",
         [](FakeSystemAccess& m, const std::u16string& d, const std::u16string&) { m.AddKey(d, RegView::Bits64); },
         false, RecordState::Only64BitView, {}},
        {"the product key in the 64-bit view only",
         [](FakeSystemAccess& m, const std::u16string&, const std::u16string& p) { m.AddKey(p, RegView::Bits64); },
         false, RecordState::Only64BitView, {}},
        {"a 64-bit record on a machine with one view",
         [](FakeSystemAccess& m, const std::u16string& d, const std::u16string&) { m.AddKey(d, RegView::Bits64); },
         true, RecordState::Absent, {}},
        {"Destinations denied",
         [](FakeSystemAccess& m, const std::u16string& d, const std::u16string&) {
             m.AddKey(d, RegView::Bits32);
             m.SetOpenFailure(d, RegView::Bits32, kAccessDenied);
         },
         false, RecordState::Unreadable, 5},
        {"Destinations failing otherwise",
         [](FakeSystemAccess& m, const std::u16string& d, const std::u16string&) {
             m.SetOpenFailure(d, RegView::Bits32, 1009);  // ERROR_BADDB
         },
         false, RecordState::Unreadable, 1009},
        {"the product key denied",
         [](FakeSystemAccess& m, const std::u16string&, const std::u16string& p) {
             m.SetOpenFailure(p, RegView::Bits32, kAccessDenied);
         },
         false, RecordState::Unreadable, 5},
        {"the 64-bit product key denied",
         [](FakeSystemAccess& m, const std::u16string&, const std::u16string& p) {
             m.SetOpenFailure(p, RegView::Bits64, kAccessDenied);
         },
         false, RecordState::Unreadable, 5},
    };
    const std::u16string missingBlock = FormatReport(InspectRelease(u"7.2", 240, FakeSystemAccess()));
    for (const auto& c : cases) {
        FakeSystemAccess machine;
        if (c.singleView) machine.SetSingleView();
        c.place(machine, destinations, product);
        const ReleaseInspection inspection = InspectSetupRecord(u"7.2", 240, machine, FolderQueries::AskNow);
        EXPECT_EQ(inspection.record, c.record) << c.what;
        EXPECT_EQ(inspection.recordError, c.error) << c.what;
        EXPECT_EQ(inspection.keyOpened, c.record == RecordState::Present) << c.what;
        // Values left unread say why: a record that would not open is not
        // one that is missing.
        const ValueDetail unread = c.record == RecordState::Unreadable ? ValueDetail::KeyUnreadable
                                   : c.record == RecordState::Present  ? ValueDetail::ValueMissing
                                                                       : ValueDetail::KeyMissing;
        for (const ValueInspection& value : inspection.values) {
            EXPECT_STREQ(ValueDetailName(value.detail), ValueDetailName(unread)) << c.what;
        }
        // The text stays the dialog's: whatever is wrong with the record,
        // its block says the key could not be opened.
        EXPECT_EQ(FormatReport(inspection), FormatReport(InspectRelease(u"7.2", 240, machine))) << c.what;
        if (c.record != RecordState::Present) EXPECT_EQ(FormatReport(inspection), missingBlock) << c.what;
    }
}

TEST(InspectSetupRecord, ReadsTheValuesFromThe32BitViewOnly) {
    FakeSystemAccess machine;
    SetStringValue(machine, 240, u"APRSYS240_ENG", u"C:\\In32", RegView::Bits32);
    SetStringValue(machine, 240, u"APRSYS240_ENG", u"C:\\In64", RegView::Bits64);
    machine.SetAttributes(u"C:\\In32", kDirectoryAttribute);
    machine.SetAttributes(u"C:\\In64", kDirectoryAttribute);
    const ReleaseInspection inspection = InspectSetupRecord(u"7.2", 240, machine, FolderQueries::AskNow);
    EXPECT_EQ(inspection.record, RecordState::Present);
    EXPECT_EQ(inspection.values[1].path, u"C:\\In32");
    EXPECT_EQ(ToUtf8(FormatReport(inspection)), ToUtf8(FormatReport(InspectRelease(u"7.2", 240, machine))));
}
