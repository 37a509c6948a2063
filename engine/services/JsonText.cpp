#include "engine/services/JsonText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

template <class Number>
void AppendChars(std::string& out, Number value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

template <class Real>
void AppendReal(std::string& out, Real value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // to_chars gives the shortest round-trip form, always valid JSON for finite values.
    AppendChars(out, value);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendJsonInteger(std::string& out, std::int64_t value) { AppendChars(out, value); }
void AppendJsonUnsigned(std::string& out, std::uint64_t value) { AppendChars(out, value); }
void AppendJsonNumber(std::string& out, float value) { AppendReal(out, value); }
void AppendJsonNumber(std::string& out, double value) { AppendReal(out, value); }

bool JsonNode::IsObject() const { return m_value && m_value->is_object(); }

JsonNode JsonNode::Find(std::string_view key) const {
    if (!IsObject()) return {};
    auto found = m_value->find(key);
    return found != m_value->end() ? JsonNode(&*found) : JsonNode();
}

bool JsonNode::GetInteger(std::int64_t& out) const {
    if (!m_value) return false;
    if (m_value->is_number_unsigned()) {
        auto value = m_value->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(value);
        return true;
    }
    if (!m_value->is_number_integer()) return false;
    out = m_value->get<std::int64_t>();
    return true;
}

bool JsonNode::GetNumber(double& out) const {
    if (!m_value || !m_value->is_number()) return false;
    out = m_value->get<double>();
    return true;
}

bool JsonNode::GetBool(bool& out) const {
    if (!m_value || !m_value->is_boolean()) return false;
    out = m_value->get<bool>();
    return true;
}

bool JsonNode::GetString(std::string& out) const {
    if (!m_value || !m_value->is_string()) return false;
    out = m_value->get<std::string>();
    return true;
}

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text) {
    auto root = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    if (root->is_discarded()) return std::nullopt;
    JsonDocument document;
    document.m_root = std::move(root);
    return document;
}

JsonNode JsonDocument::Root() const { return JsonNode(m_root.get()); }

}  // namespace engine
