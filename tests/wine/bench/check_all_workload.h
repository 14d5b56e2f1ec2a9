// What the check-all benchmark and the repetition check run: Check All as
// the dialog runs it, and the same Windows calls made bare, with nothing
// built around them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "readable_string.h"
#include "system_access.h"

// Every catalogued release through CheckRelease against this machine, each
// block followed by an empty line, as the dialog's Check All shows it.
std::u16string CheckAllText();
// The same through another view of the machine.
std::u16string CheckAllText(const SystemAccess& system);

// The Check All text the sample machine must give when applied under root.
std::u16string ExpectedSampleText(const std::u16string& root);

struct CallCounts {
    long keyOpens = 0;  // attempts, successful or not
    long keyCloses = 0;
    long valueQueries = 0;
    long attributeQueries = 0;

    bool operator==(const CallCounts& other) const {
        return keyOpens == other.keyOpens && keyCloses == other.keyCloses && valueQueries == other.valueQueries &&
               attributeQueries == other.attributeQueries;
    }
};

// Wraps a view of the machine and counts the calls the check makes on it.
class CountingAccess final : public SystemAccess {
public:
    explicit CountingAccess(const SystemAccess& inner) : inner_(inner) {}
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::u16string& path) const override;
    AttributeQuery FileAttributes(const std::u16string& path) const override;
    // Check All reads no list of records: these pass through uncounted.
    bool Has64BitView() const override { return inner_.Has64BitView(); }
    KeyOpening OpenKeyInView(const std::u16string& path, RegView view) const override {
        return inner_.OpenKeyInView(path, view);
    }
    SubkeyListing ListSubkeys(const std::u16string& path, RegView view) const override {
        return inner_.ListSubkeys(path, view);
    }
    const CallCounts& Counts() const { return counts_; }

private:
    const SystemAccess& inner_;
    mutable CallCounts counts_;
};

// The Windows calls of Check All, made directly: per release one key open
// with the check's access flags, then for an opened key four value reads
// into a zeroed 521-unit buffer offered as 1,040 bytes, an attribute query
// for each value that the check would ask about (a readable string that is a
// full path, judged by the check's own functions), and the close. Key paths
// and value names are formatted once, up front; no report is built.
class BareCalls {
public:
    BareCalls();
    CallCounts Run();

private:
    struct Release {
        std::wstring keyPath;
        std::vector<std::wstring> valueNames;
    };
    std::vector<Release> releases_;
    ValueBuffer buffer_{};
    DWORD sink_ = 0;  // keeps the attribute queries from being dropped
};
