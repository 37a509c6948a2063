#include "engine/services/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

template <class Number>
void AppendChars(std::string& out, Number value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

#if !defined(__cpp_lib_to_chars) || defined(GR_JSON_NO_FLOAT_TO_CHARS)
// The browser's standard library has no floating-point to_chars. This writes what to_chars
// writes: the shortest digits that read back as the same value (the nearest such when several
// have that length), in fixed or scientific form, whichever is shorter (fixed on a tie); a
// fixed integer longer than its shortest digits is written exactly.
template <class Real>
bool ReadsBack(const std::string& text, Real value) {
    if constexpr (sizeof(Real) == sizeof(float))
        return std::strtof(text.c_str(), nullptr) == value;
    else
        return std::strtod(text.c_str(), nullptr) == value;
}

template <class Real>
void AppendShortestReal(std::string& out, Real value) {
    if (std::signbit(value)) out += '-';
    const double magnitude = std::fabs(static_cast<double>(value));
    std::string digits = "0";
    int exponent = 0;
    for (int n = 1; n <= std::numeric_limits<Real>::max_digits10 && magnitude != 0; ++n) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*e", n - 1, magnitude);
        std::string mantissa(buffer, std::strchr(buffer, 'e'));
        int e = std::atoi(std::strchr(buffer, 'e') + 1);
        mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
        // At a power of two the values that read back are not centred on the value: the
        // nearest n digits may miss while a neighbour on the wider side reads back.
        std::vector<std::string> candidates{mantissa};
        const unsigned long long m = std::stoull(mantissa);
        candidates.push_back(std::to_string(m + 1));
        if (m > 1) candidates.push_back(std::to_string(m - 1));
        bool found = false;
        for (std::string c : candidates) {
            int ce = e;
            if (c.size() > static_cast<size_t>(n)) {  // 99 + 1 = 100
                c.pop_back();
                ++ce;
            }
            if (c.size() < static_cast<size_t>(n)) continue;  // 10 - 1 = 9
            std::string text = c.substr(0, 1) + "." + c.substr(1) + "e" + std::to_string(ce);
            if (ReadsBack(text, static_cast<Real>(magnitude))) {
                digits = c;
                exponent = ce;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());
    std::string fixed;
    if (exponent >= 0)
        fixed = n <= exponent + 1 ? digits + std::string(exponent + 1 - n, '0')
                                  : digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    else
        fixed = "0." + std::string(-exponent - 1, '0') + digits;
    char expText[16];
    std::snprintf(expText, sizeof expText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string scientific = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + expText;
    if (fixed.size() > scientific.size()) {
        out += scientific;
    } else if (exponent + 1 > n) {
        // An integer past the shortest digits is written exactly, as to_chars does.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", magnitude);
        out += whole;
    } else {
        out += fixed;
    }
}
#endif

template <class Real>
void AppendReal(std::string& out, Real value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // to_chars gives the shortest round-trip form, always valid JSON for finite values.
#if !defined(__cpp_lib_to_chars) || defined(GR_JSON_NO_FLOAT_TO_CHARS)
    AppendShortestReal(out, value);
#else
    AppendChars(out, value);
#endif
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    // Printable ASCII other than the quote and the backslash is written as it is (what the
    // library writes too), without the library's copies; anything else goes through it.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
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
