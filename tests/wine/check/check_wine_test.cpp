// Runs the release check against this machine's real registry and folders
// (the Win32 path the tool itself takes): every check case alone, the
// worked example, and then all eight sample releases on one machine.
// Prints a PASS or FAIL line per case, with the differing lines on failure,
// and "N passed, N failed" as the very last line; exits 0 only if all passed.

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_fixture.h"
#include "check_cases.h"
#include "fixture_error.h"
#include "folder_fixture.h"
#include "registry_fixture.h"
#include "release_check.h"
#include "sample_machine.h"
#include "tally.h"
#include "utf8.h"

namespace {

// UTF-8 with control characters spelled out, so a stray CR or a missing
// space can be seen.
std::string Visible(const std::u16string& text) {
    std::string out;
    for (const char c : ToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Each line without its CR LF; text after the last CR LF is kept as a line
// of its own so that a missing terminator shows.
std::vector<std::u16string> Lines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find(u"\r\n"); end != std::u16string::npos; end = text.find(u"\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start) + u" [no CR LF]");
    return lines;
}

std::string Diff(const std::u16string& expected, const std::u16string& actual) {
    const std::vector<std::u16string> want = Lines(expected);
    const std::vector<std::u16string> got = Lines(actual);
    std::string diff;
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string wanted = i < want.size() ? "\"" + Visible(want[i]) + "\"" : "(no line)";
        const std::string found = i < got.size() ? "\"" + Visible(got[i]) + "\"" : "(no line)";
        const char* mark = wanted == found ? "      " : "  >>  ";
        diff += mark + std::string("line ") + std::to_string(i + 1) + ": expected " + wanted + "\n";
        if (wanted != found) diff += "  >>  line " + std::to_string(i + 1) + ": actual   " + found + "\n";
    }
    return diff;
}

std::string Listing(const std::u16string& block) {
    std::string listing;
    for (const std::u16string& line : Lines(block)) listing += "        \"" + Visible(line) + "\"\n";
    return listing;
}

void Compare(Tally& tally, const std::string& name, const std::u16string& expected, const std::u16string& actual) {
    if (actual == expected) {
        tally.Pass(name);
    } else {
        tally.Fail(name, Diff(expected, actual));
    }
}

// Runs one part of the test; a fixture that cannot set the machine up
// fails that part and the rest goes on.
template <typename Body>
void Guarded(Tally& tally, const std::string& name, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        tally.Fail(name, std::string("  fixture: ") + error.what() + "\n");
    }
}

void CheckAlone(Tally& tally, const CheckCase& testCase) {
    Guarded(tally, testCase.name, [&] {
        ClearRecords();
        const TemporaryRoot root;
        PlaceCase(testCase, root.Path());
        // From inside the root, a relative text would name the case's
        // folders if the check ever resolved one.
        const CurrentFolder inRoot(root.Path());
        Compare(tally, testCase.name, WithRoot(testCase.expected, root.Path()),
                CheckRelease(testCase.label, testCase.code));
    });
}

std::size_t LineCount(const std::u16string& block) {
    std::size_t count = 0;
    for (std::size_t at = block.find(u"\r\n"); at != std::u16string::npos; at = block.find(u"\r\n", at + 2)) ++count;
    return count;
}

const CheckCase& SampleRelease(const std::u16string& label) {
    for (const CheckCase& release : SampleMachine()) {
        if (release.label == label) return release;
    }
    throw std::runtime_error("no sample release " + ToUtf8(label));
}

// Release 7.2 gives six lines without its record and two with a sound one.
void CheckWorkedExample(Tally& tally) {
    const std::string name = "worked example: 7.2 gives six lines without a record, two with a sound one";
    Guarded(tally, name, [&] {
        ClearRecords();
        const std::u16string missing = CheckRelease(u"7.2", 240);
        const TemporaryRoot root;
        PlaceCase(SampleRelease(u"7.2"), root.Path());
        const std::u16string sound = CheckRelease(u"7.2", 240);
        if (LineCount(missing) == 6 && LineCount(sound) == 2) {
            tally.Pass(name);
        } else {
            tally.Fail(name, "  without a record:\n" + Listing(missing) + "  with a sound record:\n" + Listing(sound));
        }
    });
}

// All eight releases at once, as "Check All" meets them.
void CheckSampleMachine(Tally& tally) {
    Guarded(tally, "sample machine", [&] {
        const TemporaryRoot root;
        PlaceSampleMachine(root.Path());
        for (const CheckCase& release : SampleMachine()) {
            Compare(tally, std::string("sample machine, ") + release.name, WithRoot(release.expected, root.Path()),
                    CheckRelease(release.label, release.code));
        }
    });
}

// The guard's own test: a module that does not export wine_get_version (any
// Windows ntdll) is not taken for Wine's.
void CheckWineGuard(Tally& tally) {
    const std::string name = "only an ntdll exporting wine_get_version counts as Wine";
    const bool kernel32 = ExportsWineVersion(GetModuleHandleW(L"kernel32.dll"));
    const bool ntdll = ExportsWineVersion(GetModuleHandleW(L"ntdll.dll"));
    if (!kernel32 && ntdll) {
        tally.Pass(name);
    } else {
        tally.Fail(name, "  kernel32: " + std::to_string(kernel32) + ", ntdll: " + std::to_string(ntdll) + "\n");
    }
}

}  // namespace

int wmain() {
    _setmode(_fileno(stdout), _O_BINARY);
    // It writes HKLM: anywhere but in a Wine prefix it does nothing at all.
    if (!RunningUnderWine()) {
        std::fprintf(stderr, "check_wine_test: %s\n", NotUnderWine().what());
        return 1;
    }
    Tally tally;
    CheckWineGuard(tally);
    for (const CheckCase& testCase : CheckCases()) CheckAlone(tally, testCase);
    CheckWorkedExample(tally);
    CheckSampleMachine(tally);
    Guarded(tally, "records cleared at the end", [&] { ClearRecords(); });
    return tally.Summarise();
}
