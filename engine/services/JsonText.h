// Writing JSON values into a text, and reading them back through a small read-only view.
// Keeps the JSON library out of the headers game code includes.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Appends `text` as a JSON string (quoted, escaped; invalid UTF-8 becomes U+FFFD).
void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonInteger(std::string& out, std::int64_t value);
void AppendJsonUnsigned(std::string& out, std::uint64_t value);
/// The shortest text that reads back as the same float (or double); `null` when not finite,
/// since JSON has no NaN or infinity.
void AppendJsonNumber(std::string& out, float value);
void AppendJsonNumber(std::string& out, double value);

/// One value inside a JsonDocument; valid while the document lives. A default-made or
/// not-found node is absent and every Get fails on it. Each Get leaves `out` untouched and
/// returns false when the value is not of that kind.
class JsonNode {
public:
    JsonNode() = default;
    bool IsPresent() const { return m_value != nullptr; }
    bool IsObject() const;
    /// The member `key` of an object; absent when this is not an object or has no such member.
    JsonNode Find(std::string_view key) const;
    /// JSON integers only (no fraction, no exponent) within the 64-bit signed range.
    bool GetInteger(std::int64_t& out) const;
    /// Any JSON number.
    bool GetNumber(double& out) const;
    bool GetBool(bool& out) const;
    bool GetString(std::string& out) const;

private:
    friend class JsonDocument;
    explicit JsonNode(const nlohmann::json* value) : m_value(value) {}
    const nlohmann::json* m_value = nullptr;
};

class JsonDocument {
public:
    /// Nothing when `text` is not one complete JSON value (trailing text counts as an error).
    static std::optional<JsonDocument> Parse(std::string_view text);
    JsonNode Root() const;

private:
    std::shared_ptr<const nlohmann::json> m_root;
};

}  // namespace engine
