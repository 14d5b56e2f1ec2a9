// Any registry record and folder state: the block is whole CR LF lines of the
// known kinds, one per problem, and "No problems found." only when alone.
#include <cstdlib>
#include <string>

#include "fake_system_access.h"
#include "fuzz_input.h"
#include "release_catalogue.h"
#include "release_check.h"

namespace {

bool StartsWith(const std::u16string& line, std::u16string_view prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::u16string& line, std::u16string_view suffix) {
    return line.size() >= suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::int32_t code = (in.Byte() & 1) ? static_cast<std::int32_t>(in.Word()) : 240;
    const std::u16string key = KeyPathFor(code);

    FakeSystemAccess machine;
    const std::uint8_t flags = in.Byte();
    if (flags & 1) machine.AddKey(key);
    for (const std::u16string& format : ValueNameFormats()) {
        const std::uint8_t shape = in.Byte();
        if (!(shape & 1)) continue;
        std::size_t length = in.Byte() | ((shape & 0x0E) << 7);  // up to about 1,800 bytes
        std::vector<std::uint8_t> bytes;
        // Most random texts are not full paths; start some with a drive so
        // the folder test is reached too.
        if (shape & 0x20) bytes = {'C', 0, ':', 0, '\\', 0};
        while (length-- > 0 && in.Remaining() > 0) bytes.push_back(in.Byte());
        machine.SetValue(key, FormatWithCode(format, code), in.Byte() % 9u, bytes);
        // The folder test sees the stored text; let some of them exist.
        std::u16string path;
        for (std::size_t i = 0; i + 1 < bytes.size() && (bytes[i] | bytes[i + 1]) != 0; i += 2) {
            path.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
        if (shape & 0x10) machine.SetAttributes(path, in.Word());
        if (shape & 0x40) machine.SetAttributeError(path, in.Word());
    }

    const ReleaseInspection inspection = InspectRelease(u"fuzz", code, machine);
    for (const ValueInspection& value : inspection.values) {
        // The detail names the kind of problem the state reports, and an
        // error comes with exactly the details a failed call gives.
        const bool registryDetail = value.detail >= ValueDetail::KeyMissing && value.detail <= ValueDetail::Unreadable;
        const bool folderDetail = value.detail >= ValueDetail::Missing;
        if ((value.state == ValueState::Ok) != (value.detail == ValueDetail::None)) abort();
        if ((value.state == ValueState::NotFound) != registryDetail) abort();
        if ((value.state == ValueState::NotADirectory) != folderDetail) abort();
        const bool failedCall = value.detail == ValueDetail::ValueMissing || value.detail == ValueDetail::Unreadable ||
                                (folderDetail && value.detail != ValueDetail::IsAFile &&
                                 value.detail != ValueDetail::NotAbsolute);
        if (failedCall && !value.error) abort();
        if (!failedCall && value.detail != ValueDetail::TooLong && value.error) abort();
        if (value.detail == ValueDetail::KeyMissing && inspection.keyOpened) abort();
    }

    const std::u16string block = FormatReport(inspection);

    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t end = block.find(u"\r\n"); end != std::u16string::npos; end = block.find(u"\r\n", start)) {
        lines.push_back(block.substr(start, end - start));
        start = end + 2;
    }
    if (start != block.size()) abort();  // a partial last line
    if (lines.size() < 2 || lines.size() > 6) abort();
    if (lines.front() != u"Checking Version fuzz") abort();
    const bool sound = lines.back() == u"No problems found.";
    if (sound && lines.size() != 2) abort();
    for (const std::u16string& line : lines) {
        // A control character, or a character other line splitters take as
        // a line end, would let stored text break the line or pass for a
        // line of its own.
        for (const char16_t c : line) {
            if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) abort();
        }
    }
    for (std::size_t i = 1; i < lines.size() - (sound ? 1 : 0); ++i) {
        const std::u16string& line = lines[i];
        const bool known = (i == 1 && line == u"Unable to open registry key " + key) ||
                           EndsWith(line, u" not found in registry") || EndsWith(line, u" Not a directory");
        if (!known) abort();
        if (!StartsWith(line, u"Unable") && !StartsWith(line, u"APRSYS") && !StartsWith(line, u"ASPENPLUS")) abort();
    }
    return 0;
}
