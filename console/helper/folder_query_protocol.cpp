#include "helper/folder_query_protocol.h"

namespace {

constexpr std::string_view kRequestMagic = "TLQ1";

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

    std::optional<std::u16string> Text(std::uint32_t units) {
        if (bytes_.size() / 2 < units) return std::nullopt;
        std::u16string text(units, u'\0');
        const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
        for (std::uint32_t i = 0; i < units; ++i) {
            text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
        }
        bytes_.remove_prefix(2 * std::size_t{units});
        return text;
    }

    bool Starts(std::string_view prefix) {
        if (bytes_.substr(0, prefix.size()) != prefix) return false;
        bytes_.remove_prefix(prefix.size());
        return true;
    }

    bool AtEnd() const { return bytes_.empty(); }

private:
    std::string_view bytes_;
};

}  // namespace

std::string EncodeFolderRequest(const std::vector<std::u16string>& paths) {
    std::string out(kRequestMagic);
    PutNumber(out, static_cast<std::uint32_t>(paths.size()));
    for (const std::u16string& path : paths) {
        PutNumber(out, static_cast<std::uint32_t>(path.size()));
        for (const char16_t unit : path) {
            out.push_back(static_cast<char>(unit & 0xFF));
            out.push_back(static_cast<char>(unit >> 8));
        }
    }
    return out;
}

std::optional<std::vector<std::u16string>> DecodeFolderRequest(std::string_view bytes) {
    if (bytes.size() > kLargestFolderRequest) return std::nullopt;
    RequestReader reader(bytes);
    if (!reader.Starts(kRequestMagic)) return std::nullopt;
    const std::optional<std::uint32_t> count = reader.Number();
    if (!count || *count > kMostFolderQueries) return std::nullopt;
    std::vector<std::u16string> paths;
    paths.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::uint32_t> units = reader.Number();
        if (!units || *units > kLongestQueriedPath) return std::nullopt;
        std::optional<std::u16string> path = reader.Text(*units);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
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
