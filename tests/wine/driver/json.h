// Small JSON builders for the driver's output. Strings are escaped to plain
// ASCII (non-ASCII as \uXXXX), so CR LF and every other unit come through
// any pipe or code page exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace driver {

std::string Quote(std::wstring_view text);

class JsonObject {
public:
    JsonObject& Text(std::string_view key, std::wstring_view value);
    JsonObject& Number(std::string_view key, std::int64_t value);
    JsonObject& Bool(std::string_view key, bool value);
    JsonObject& Null(std::string_view key);
    // value is JSON already (a nested object or array).
    JsonObject& Raw(std::string_view key, std::string value);
    std::string str() const;

private:
    std::vector<std::string> members_;
};

class JsonArray {
public:
    JsonArray& Raw(std::string value);
    JsonArray& Number(std::int64_t value);
    JsonArray& Text(std::wstring_view value);
    std::string str() const;

private:
    std::vector<std::string> items_;
};

// [a, b, c, d] of a rectangle.
std::string RectJson(long left, long top, long right, long bottom);

}  // namespace driver
