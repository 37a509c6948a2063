#include "engine/content/QuickJsonReader.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/content/ContentLimits.h"

namespace engine {

using nlohmann::json;

namespace {

// Powers of ten a double holds exactly.
constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MAX_EXACT_POWER = 22;
constexpr int MAX_EXACT_DIGITS = 15;   // below 2^53: the digits as a whole number are exact
constexpr int MAX_INTEGER_DIGITS = 18; // fits both a signed and an unsigned 64-bit number

class Reader {
public:
    explicit Reader(const std::string& text) : m_p(text.c_str()), m_end(text.c_str() + text.size()) {}

    bool Document(json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        return m_p == m_end;
    }

private:
    void SkipSpace() {
        // Indented files are mostly runs of spaces: those go eight at a time.
        constexpr uint64_t EIGHT_SPACES = 0x2020202020202020ull;
        while (m_p != m_end) {
            const char c = *m_p;
            if (c == ' ') {
                uint64_t eight = 0;
                if (m_end - m_p >= 8 && (std::memcpy(&eight, m_p, 8), eight == EIGHT_SPACES))
                    m_p += 8;
                else
                    ++m_p;
            } else if (c == '\n' || c == '\r' || c == '\t') {
                ++m_p;
            } else {
                return;
            }
        }
    }

    bool Literal(const char* word, size_t n) {
        if (static_cast<size_t>(m_end - m_p) < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (m_p[i] != word[i]) return false;
        m_p += n;
        return true;
    }

    bool Value(json& out, int depth) {
        if (m_p == m_end) return false;
        switch (*m_p) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                out = json::string_t();
                return String(out.get_ref<json::string_t&>());
            }
            case 't':
                out = true;
                return Literal("true", 4);
            case 'f':
                out = false;
                return Literal("false", 5);
            case 'n':
                out = nullptr;
                return Literal("null", 4);
            default: return Number(out);
        }
    }

    bool Object(json& out, int depth) {
        if (depth > content_limits::MAX_JSON_DEPTH) return false;
        ++m_p;  // '{'
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        SkipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        while (true) {
            if (m_p == m_end || *m_p != '"' || !String(m_key)) return false;
            SkipSpace();
            if (m_p == m_end || *m_p != ':') return false;
            ++m_p;
            SkipSpace();
            // A key given twice keeps its place and takes the last value, as the general reader does.
            auto [it, added] = members.try_emplace(m_key);
            if (!added) it->second = json();
            if (!Value(it->second, depth)) return false;
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            if (*m_p != ',') return false;
            ++m_p;
            SkipSpace();
        }
    }

    bool Array(json& out, int depth) {
        if (depth > content_limits::MAX_JSON_DEPTH) return false;
        ++m_p;  // '['
        SkipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            out = json::array();
            return true;
        }
        // The items wait on a stack shared by every array being read, so each array is made
        // once at its final size instead of growing item by item.
        const size_t first = m_items.size();
        while (true) {
            json item;
            if (!Value(item, depth)) return false;
            m_items.push_back(std::move(item));
            SkipSpace();
            if (m_p == m_end) return false;
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            if (*m_p != ',') return false;
            ++m_p;
            SkipSpace();
        }
        const auto begin = m_items.begin() + static_cast<std::ptrdiff_t>(first);
        out = json::array_t(std::make_move_iterator(begin), std::make_move_iterator(m_items.end()));
        m_items.erase(begin, m_items.end());
        return true;
    }

    // A string of printable ASCII and the short escapes; anything else is left to the general reader.
    bool String(std::string& out) {
        ++m_p;  // '"'
        out.clear();
        const char* run = m_p;
        while (true) {
            if (m_p == m_end) return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return true;
            }
            if (c < 0x20 || c >= 0x80) return false;
            if (c != '\\') {
                ++m_p;
                continue;
            }
            out.append(run, m_p);
            if (++m_p == m_end) return false;
            switch (*m_p) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;  // \u and anything unknown
            }
            run = ++m_p;
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    bool Number(json& out) {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative) ++m_p;
        if (m_p == m_end || !Digit(*m_p)) return false;
        // The digits as one whole number (leading zeros of a fraction skipped), and how many.
        uint64_t digits = 0;
        int significant = 0;
        int exponent = 0;  // of ten, applied to `digits`
        auto take = [&](char c) {
            if (significant == 0 && c == '0') return;
            if (significant < MAX_INTEGER_DIGITS + 1) digits = digits * 10 + static_cast<uint64_t>(c - '0');
            ++significant;
        };
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && Digit(*m_p)) take(*m_p++);
        }
        const int wholeDigits = significant;
        bool isFloat = false;
        if (m_p != m_end && *m_p == '.') {
            isFloat = true;
            ++m_p;
            if (m_p == m_end || !Digit(*m_p)) return false;
            while (m_p != m_end && Digit(*m_p)) {
                take(*m_p++);
                --exponent;
            }
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            isFloat = true;
            ++m_p;
            bool down = false;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) down = *m_p++ == '-';
            if (m_p == m_end || !Digit(*m_p)) return false;
            int e = 0;
            while (m_p != m_end && Digit(*m_p)) {
                if (e < 100000) e = e * 10 + (*m_p - '0');
                ++m_p;
            }
            exponent += down ? -e : e;
        }
        if (!isFloat) {
            if (wholeDigits > MAX_INTEGER_DIGITS) return false;
            if (negative)
                out = -static_cast<int64_t>(digits);
            else
                out = digits;
            return true;
        }
        // One exact number and one exact power of ten: a single rounding, the same as a full
        // conversion gives.
        if (significant <= MAX_EXACT_DIGITS && exponent >= -MAX_EXACT_POWER && exponent <= MAX_EXACT_POWER) {
            double v = static_cast<double>(digits);
            v = exponent < 0 ? v / EXACT_POWERS[-exponent] : v * EXACT_POWERS[exponent];
            out = negative ? -v : v;
            return true;
        }
        // The token ends at a character a number cannot continue with, so the conversion reads
        // exactly the token.
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        if (end != m_p || !std::isfinite(v)) return false;
        out = v;
        return true;
    }

    const char* m_p;
    const char* m_end;
    std::string m_key;
    std::vector<json> m_items;
};

}  // namespace

bool ReadPlainJson(const std::string& text, json& out) {
    // The conversion above reads '.' as the decimal point only in the "C" locale's way.
    const std::lconv* locale = std::localeconv();
    if (!locale || !locale->decimal_point || std::string(locale->decimal_point) != ".") return false;
    Reader reader(text);
    return reader.Document(out);
}

}  // namespace engine
