#include "helper/folder_query_protocol.h"

namespace {

constexpr std::string_view kRequestMagic = "TLQ1";
constexpr std::string_view kOutputFileMagic = "TLW2";

void PutNumber(std::string& out, std::uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((number >> shift) & 0xFF));
}

void PutNumber(unsigned char* out, std::uint32_t number) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((number >> (8 * i)) & 0xFF);
}

std::uint32_t NumberAt(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Reads from the front of a request, refusing to run past its end.
class RequestReader {
public:
    explicit RequestReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> Number() {
        if (bytes_.size() < 4) return std::nullopt;
        const std::uint32_t number = NumberAt(reinterpret_cast<const unsigned char*>(bytes_.data()));
        bytes_.remove_prefix(4);
        return number;
    }

    // A length of at most longest units and as many units after it, into
    // text; false when the bytes hold no such text.
    bool CountedText(std::uint32_t longest, std::u16string& text) {
        const std::optional<std::uint32_t> units = Number();
        if (!units || *units > longest || bytes_.size() / 2 < *units) return false;
        text.resize(*units);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
        for (std::uint32_t i = 0; i < *units; ++i) {
            text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
        }
        bytes_.remove_prefix(2 * std::size_t{*units});
        return true;
    }

    bool Starts(std::string_view prefix) {
        if (bytes_.substr(0, prefix.size()) != prefix) return false;
        bytes_.remove_prefix(prefix.size());
        return true;
    }

    std::size_t Left() const { return bytes_.size(); }
    bool AtEnd() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

void PutText(std::string& out, std::u16string_view text) {
    PutNumber(out, static_cast<std::uint32_t>(text.size()));
    for (const char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

}  // namespace

std::string EncodeFolderRequest(const std::vector<std::u16string>& paths) {
    std::string out(kRequestMagic);
    PutNumber(out, static_cast<std::uint32_t>(paths.size()));
    for (const std::u16string& path : paths) PutText(out, path);
    return out;
}

std::optional<std::vector<std::u16string>> DecodeFolderRequest(std::string_view bytes) {
    RequestReader reader(bytes);
    if (!reader.Starts(kRequestMagic)) return std::nullopt;
    const std::optional<std::uint32_t> count = reader.Number();
    // Every path takes at least its length's four bytes.
    if (!count || *count > reader.Left() / 4) return std::nullopt;
    std::vector<std::u16string> paths(*count);
    for (std::u16string& path : paths) {
        if (!reader.CountedText(kLongestPathUnits, path)) return std::nullopt;
    }
    if (!reader.AtEnd()) return std::nullopt;
    return paths;
}

FolderAnswerBytes EncodeFolderAnswer(const FolderAnswer& answer) {
    FolderAnswerBytes bytes{};
    PutNumber(bytes.data(), answer.index);
    PutNumber(bytes.data() + 4, answer.query.attributes);
    PutNumber(bytes.data() + 8, answer.query.error);
    return bytes;
}

FolderAnswer DecodeFolderAnswer(const FolderAnswerBytes& bytes) {
    return {NumberAt(bytes.data()), {NumberAt(bytes.data() + 4), NumberAt(bytes.data() + 8)}};
}

std::string EncodeOutputFileRequest(const OutputFileRequest& request) {
    std::string out(kOutputFileMagic);
    PutNumber(out, request.endTick);
    PutText(out, request.path);
    PutText(out, request.report);
    return out;
}

std::optional<OutputFileRequest> DecodeOutputFileRequest(std::string_view bytes) {
    RequestReader reader(bytes);
    if (!reader.Starts(kOutputFileMagic)) return std::nullopt;
    const std::optional<std::uint32_t> endTick = reader.Number();
    if (!endTick) return std::nullopt;
    OutputFileRequest request{*endTick, {}, {}};
    if (!reader.CountedText(kLongestPathUnits, request.path) || !reader.CountedText(UINT32_MAX, request.report) ||
        !reader.AtEnd()) {
        return std::nullopt;
    }
    return request;
}

std::string EncodeOutputFileAnswer(std::uint32_t error) {
    std::string out = "E";
    PutNumber(out, error);
    return out;
}

OutputFileAnswer DecodeOutputFileAnswer(std::string_view bytes) {
    OutputFileAnswer answer{bytes.substr(0, kRenameBegunNotice.size()) == kRenameBegunNotice, std::nullopt};
    if (answer.renameBegun) bytes.remove_prefix(kRenameBegunNotice.size());
    if (bytes.size() == 5 && bytes[0] == 'E') answer.error = NumberAt(reinterpret_cast<const unsigned char*>(bytes.data() + 1));
    return answer;
}
