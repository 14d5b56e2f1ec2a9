#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_system_access.h"
#include "release_catalogue.h"
#include "release_check.h"
#include "value_detail.h"

using namespace std::string_literals;

namespace {

std::vector<std::uint8_t> Bytes(std::u16string units, bool oddByte = false) {
    std::vector<std::uint8_t> bytes = LittleEndianBytes(units);
    if (oddByte) bytes.push_back('A');
    return bytes;
}

const std::u16string kKey = KeyPathFor(240);
const std::u16string kName = u"APRSYS240_GUI";  // the third value

const char* Name(ValueDetail detail) {
    const char* name = ValueDetailName(detail);
    return name ? name : "(none)";
}

}  // namespace

TEST(FolderQueryFault, TellsWhatTheAttributeQuerySaid) {
    const struct {
        AttributeQuery query;
        ValueDetail detail;
    } cases[] = {
        {{0x10, 0}, ValueDetail::None},
        {{0x10 | 0x01 | 0x02 | 0x400, 0}, ValueDetail::None},  // read-only, hidden, a junction: still folders
        {{0x20, 0}, ValueDetail::IsAFile},
        {{0x80, 0}, ValueDetail::IsAFile},
        {{0, 0}, ValueDetail::IsAFile},
        // The system answered that nothing of that name is there...
        {{kInvalidFileAttributes, 2}, ValueDetail::Missing},     // ERROR_FILE_NOT_FOUND
        {{kInvalidFileAttributes, 3}, ValueDetail::Missing},     // ERROR_PATH_NOT_FOUND
        {{kInvalidFileAttributes, 15}, ValueDetail::Missing},    // ERROR_INVALID_DRIVE
        // ... or that nothing can be: the name is what to mend.
        {{kInvalidFileAttributes, 123}, ValueDetail::InvalidName},  // ERROR_INVALID_NAME
        {{kInvalidFileAttributes, 161}, ValueDetail::InvalidName},  // ERROR_BAD_PATHNAME
        // It could not look.
        {{kInvalidFileAttributes, 5}, ValueDetail::AccessDenied},     // ERROR_ACCESS_DENIED
        {{kInvalidFileAttributes, 65}, ValueDetail::AccessDenied},    // ERROR_NETWORK_ACCESS_DENIED
        {{kInvalidFileAttributes, 1326}, ValueDetail::AccessDenied},  // ERROR_LOGON_FAILURE
        {{kInvalidFileAttributes, 21}, ValueDetail::NotReady},        // ERROR_NOT_READY
        {{kInvalidFileAttributes, 51}, ValueDetail::Unreachable},     // ERROR_REM_NOT_LIST
        {{kInvalidFileAttributes, 53}, ValueDetail::Unreachable},     // ERROR_BAD_NETPATH
        {{kInvalidFileAttributes, 54}, ValueDetail::Unreachable},     // ERROR_NETWORK_BUSY
        {{kInvalidFileAttributes, 55}, ValueDetail::Unreachable},     // ERROR_DEV_NOT_EXIST
        {{kInvalidFileAttributes, 58}, ValueDetail::Unreachable},     // ERROR_BAD_NET_RESP
        {{kInvalidFileAttributes, 59}, ValueDetail::Unreachable},     // ERROR_UNEXP_NET_ERR
        {{kInvalidFileAttributes, 64}, ValueDetail::Unreachable},     // ERROR_NETNAME_DELETED
        {{kInvalidFileAttributes, 67}, ValueDetail::Unreachable},     // ERROR_BAD_NET_NAME
        {{kInvalidFileAttributes, 1201}, ValueDetail::Unreachable},   // ERROR_CONNECTION_UNAVAIL
        {{kInvalidFileAttributes, 1203}, ValueDetail::Unreachable},   // ERROR_NO_NET_OR_BAD_PATH
        {{kInvalidFileAttributes, 1222}, ValueDetail::Unreachable},   // ERROR_NO_NETWORK
        {{kInvalidFileAttributes, 1225}, ValueDetail::Unreachable},   // ERROR_CONNECTION_REFUSED
        {{kInvalidFileAttributes, 1231}, ValueDetail::Unreachable},   // ERROR_NETWORK_UNREACHABLE
        {{kInvalidFileAttributes, 1232}, ValueDetail::Unreachable},   // ERROR_HOST_UNREACHABLE
        {{kInvalidFileAttributes, 1236}, ValueDetail::Unreachable},   // ERROR_CONNECTION_ABORTED
        {{kInvalidFileAttributes, 2250}, ValueDetail::Unreachable},   // ERROR_NOT_CONNECTED
        {{kInvalidFileAttributes, 32}, ValueDetail::Error},           // ERROR_SHARING_VIOLATION
        {{kInvalidFileAttributes, 206}, ValueDetail::Error},          // ERROR_FILENAME_EXCED_RANGE
        {{kInvalidFileAttributes, 1117}, ValueDetail::Error},         // ERROR_IO_DEVICE
        {{kInvalidFileAttributes, 0}, ValueDetail::Error},            // failed without saying why
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Name(FolderQueryFault(c.query)), Name(c.detail)) << c.query.attributes << " " << c.query.error;
    }
}

// Every detail as the inspection records it, from the registry and folder
// states that give it.
TEST(InspectRelease, RecordsWhyEachValueIsNotOk) {
    const std::u16string long520 = u"C:\\" + std::u16string(517, u'x');  // 1,042 bytes with its terminator
    const struct {
        const char* what;
        std::function<void(FakeSystemAccess&)> place;
        ValueState state;
        ValueDetail detail;
        std::uint32_t type;
        std::optional<std::uint32_t> error;
    } cases[] = {
        {"a folder", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"C:\\GUI"));
             m.SetAttributes(u"C:\\GUI", 0x10);
         }, ValueState::Ok, ValueDetail::None, 1, std::nullopt},
        {"no key", [](FakeSystemAccess&) {}, ValueState::NotFound, ValueDetail::KeyMissing, 0, std::nullopt},
        {"no value", [](FakeSystemAccess& m) { m.AddKey(kKey); },
         ValueState::NotFound, ValueDetail::ValueMissing, 0, 2},
        {"REG_DWORD", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 4, {1, 0, 0, 0}); },
         ValueState::NotFound, ValueDetail::WrongType, 4, std::nullopt},
        {"REG_MULTI_SZ", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 7, TerminatedStringBytes(u"C:\\GUI\0"s)); },
         ValueState::NotFound, ValueDetail::WrongType, 7, std::nullopt},
        {"REG_BINARY holding a path", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 3, TerminatedStringBytes(u"C:\\")); },
         ValueState::NotFound, ValueDetail::WrongType, 3, std::nullopt},
        // The rule asks first whether the query succeeded: data that does not
        // fit is too long whatever its type.
        {"2,000 bytes of REG_BINARY", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 3, std::vector<std::uint8_t>(2000, 1)); },
         ValueState::NotFound, ValueDetail::TooLong, 0, 234},
        {"1,042 bytes of REG_SZ", [&](FakeSystemAccess& m) { m.SetValue(kKey, kName, 1, TerminatedStringBytes(long520)); },
         ValueState::NotFound, ValueDetail::TooLong, 0, 234},
        // Then the type: an odd count of a number is a wrong type.
        {"odd REG_DWORD", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 4, {1, 0, 0}); },
         ValueState::NotFound, ValueDetail::WrongType, 4, std::nullopt},
        {"odd byte count", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 1, Bytes(u"C:\\GUI", true)); },
         ValueState::NotFound, ValueDetail::OddByteCount, 1, std::nullopt},
        // An odd count whose even part would lack a terminator is odd first.
        {"one byte", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 2, {'A'}); },
         ValueState::NotFound, ValueDetail::OddByteCount, 2, std::nullopt},
        {"no terminator", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 2, Bytes(u"C:\\GUI")); },
         ValueState::NotFound, ValueDetail::NoTerminator, 2, std::nullopt},
        {"query denied", [](FakeSystemAccess& m) { m.SetQueryFailure(kKey, kName, 5); },
         ValueState::NotFound, ValueDetail::Unreadable, 0, 5},
        {"query failed otherwise", [](FakeSystemAccess& m) { m.SetQueryFailure(kKey, kName, 1009); },
         ValueState::NotFound, ValueDetail::Unreadable, 0, 1009},
        {"missing folder", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"C:\\Gone")); },
         ValueState::NotADirectory, ValueDetail::Missing, 1, 2},
        {"missing parent", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 2, TerminatedStringBytes(u"C:\\Gone\\GUI"));
             m.SetAttributeError(u"C:\\Gone\\GUI", 3);
         }, ValueState::NotADirectory, ValueDetail::Missing, 2, 3},
        {"a control character in the name", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"C:\\GU\x0001I"));
             m.SetAttributeError(u"C:\\GU\x0001I", 123);
         }, ValueState::NotADirectory, ValueDetail::InvalidName, 1, 123},
        {"a file", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"C:\\setup.log"));
             m.SetAttributes(u"C:\\setup.log", 0x20);
         }, ValueState::NotADirectory, ValueDetail::IsAFile, 1, std::nullopt},
        {"relative", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"GUI")); },
         ValueState::NotADirectory, ValueDetail::NotAbsolute, 1, std::nullopt},
        {"empty", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 1, {}); },
         ValueState::NotADirectory, ValueDetail::NotAbsolute, 1, std::nullopt},
        {"unexpanded", [](FakeSystemAccess& m) { m.SetValue(kKey, kName, 2, TerminatedStringBytes(u"%ProgramFiles%\\GUI")); },
         ValueState::NotADirectory, ValueDetail::NotAbsolute, 2, std::nullopt},
        {"access denied", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"C:\\Locked\\GUI"));
             m.SetAttributeError(u"C:\\Locked\\GUI", 5);
         }, ValueState::NotADirectory, ValueDetail::AccessDenied, 1, 5},
        {"not ready", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"E:\\GUI"));
             m.SetAttributeError(u"E:\\GUI", 21);
         }, ValueState::NotADirectory, ValueDetail::NotReady, 1, 21},
        {"unreachable", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"\\\\apps\\aspen\\GUI"));
             m.SetAttributeError(u"\\\\apps\\aspen\\GUI", 53);
         }, ValueState::NotADirectory, ValueDetail::Unreachable, 1, 53},
        {"another error", [](FakeSystemAccess& m) {
             m.SetValue(kKey, kName, 1, TerminatedStringBytes(u"C:\\GUI"));
             m.SetAttributeError(u"C:\\GUI", 1117);
         }, ValueState::NotADirectory, ValueDetail::Error, 1, 1117},
    };
    for (const auto& c : cases) {
        FakeSystemAccess machine;
        c.place(machine);
        const ReleaseInspection inspection = InspectRelease(u"7.2", 240, machine);
        ASSERT_EQ(inspection.values.size(), 4u);
        const ValueInspection& value = inspection.values[2];
        EXPECT_EQ(value.state, c.state) << c.what;
        EXPECT_STREQ(Name(value.detail), Name(c.detail)) << c.what;
        if (c.detail == ValueDetail::WrongType) EXPECT_EQ(value.type, c.type) << c.what;
        EXPECT_EQ(value.error, c.error) << c.what;
        // The state and the detail always agree on the kind of problem.
        const bool registryDetail = value.detail >= ValueDetail::KeyMissing && value.detail <= ValueDetail::Unreadable;
        EXPECT_EQ(value.state == ValueState::NotFound, registryDetail) << c.what;
    }
}
