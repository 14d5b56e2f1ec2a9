// Registry states and the report block each must give. The same table runs
// against the in-memory machine and against a real Windows registry.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum class View { Registry32, Registry64Only };

// One value as the registry holds it: its type and exact data, given as
// UTF-16 units, optionally followed by one odd byte. "{root}" in the units
// stands for the fixture root.
struct FixtureValue {
    std::u16string name;
    std::uint32_t type;
    std::u16string units;
    bool oddByte = false;
    View view = View::Registry32;
};

enum class PathKind { Folder, File };

// A file-system entry below the fixture root, named relative to it.
struct FixturePath {
    std::u16string relative;
    PathKind kind;
};

struct CheckCase {
    const char* name;
    std::u16string label;
    std::int32_t code;
    bool key32;  // whether the Destinations key exists in the 32-bit view
    bool key64;  // whether it exists in the 64-bit view, which must not be read
    std::vector<FixtureValue> values;
    std::vector<FixturePath> paths;
    std::u16string expected;  // "{root}" stands for the fixture root
};

const std::vector<CheckCase>& CheckCases();

// Keeps test output readable: a case prints as its name.
void PrintTo(const CheckCase& testCase, std::ostream* out);

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;

// A string value with its terminating zero, as installers write them.
FixtureValue Sz(std::u16string name, std::u16string text, std::uint32_t type = kRegSz);

// The same values, written to the 64-bit view only.
std::vector<FixtureValue> Only64(std::vector<FixtureValue> values);

// text with every "{root}" replaced by root (a full path with a drive and no
// trailing separator), "{drive}" by its drive ("C:") and "{rooted}" by the
// rest (\Temp\x).
std::u16string WithRoot(std::u16string text, const std::u16string& root);

// UTF-16 units as the registry stores them: little-endian bytes.
std::vector<std::uint8_t> LittleEndianBytes(std::u16string_view units);

// A string value as installers write it: its text and a terminating zero.
std::vector<std::uint8_t> TerminatedStringBytes(std::u16string_view text);

// The value's data as the registry stores it, little-endian, with the root filled in.
std::vector<std::uint8_t> ValueBytes(const FixtureValue& value, const std::u16string& root);
