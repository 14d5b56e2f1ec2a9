#include "json.h"

#include "json_bytes.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

namespace driver {

namespace {

std::string Join(const std::vector<std::string>& parts, char open, char close) {
    std::string out(1, open);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ", ";
        out += parts[i];
    }
    out += close;
    return out;
}

std::string Key(std::string_view key) { return "\"" + std::string(key) + "\": "; }

}  // namespace

// The release check's escaping already yields ASCII-only JSON strings.
std::string Quote(std::wstring_view text) {
    return JsonString(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

JsonObject& JsonObject::Text(std::string_view key, std::wstring_view value) { return Raw(key, Quote(value)); }

JsonObject& JsonObject::Number(std::string_view key, std::int64_t value) { return Raw(key, std::to_string(value)); }

JsonObject& JsonObject::Bool(std::string_view key, bool value) { return Raw(key, value ? "true" : "false"); }

JsonObject& JsonObject::Null(std::string_view key) { return Raw(key, "null"); }

JsonObject& JsonObject::Raw(std::string_view key, std::string value) {
    members_.push_back(Key(key) + value);
    return *this;
}

std::string JsonObject::str() const { return Join(members_, '{', '}'); }

JsonArray& JsonArray::Raw(std::string value) {
    items_.push_back(std::move(value));
    return *this;
}

JsonArray& JsonArray::Number(std::int64_t value) { return Raw(std::to_string(value)); }

JsonArray& JsonArray::Text(std::wstring_view value) { return Raw(Quote(value)); }

std::string JsonArray::str() const { return Join(items_, '[', ']'); }

std::string RectJson(long left, long top, long right, long bottom) {
    return JsonArray().Number(left).Number(top).Number(right).Number(bottom).str();
}

}  // namespace driver
