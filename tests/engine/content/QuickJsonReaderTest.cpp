// The quick content reader against the general one: whatever it accepts must be read the same
// way to the bit (values, number kinds, repeated keys), and it must give up on everything the
// general reader refuses, so a bad file still gets the general reader's line and column.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/QuickJsonReader.h"

using nlohmann::json;

namespace {

// Same kind at every node and the same bits in every number (0.0 and -0.0 differ).
std::string Difference(const json& a, const json& b, const std::string& at = "") {
    // Kinds are compared first because the library's == treats 1 and 1.0 as equal. It also keeps
    // signed and unsigned integers apart, so a reader that stores 5 as signed where the other
    // stores unsigned is reported.
    if (a.type() != b.type()) return at + ": kind " + a.type_name() + " against " + b.type_name();
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        if (std::memcmp(&x, &y, sizeof x) != 0) return at + ": " + a.dump() + " against " + b.dump();
        return "";
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " members against " + std::to_string(b.size());
        // The library's default object keeps its keys sorted, so both iterators walk in the same
        // order whatever the order in the text. Only ia is tested against its end; the equal sizes
        // checked above keep ib in range.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) return at + ": key " + ia.key() + " against " + ib.key();
            if (auto d = Difference(ia.value(), ib.value(), at + "/" + ia.key()); !d.empty()) return d;
        }
        return "";
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " items against " + std::to_string(b.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (auto d = Difference(a[i], b[i], at + "/" + std::to_string(i)); !d.empty()) return d;
        return "";
    }
    return a == b ? "" : at + ": " + a.dump() + " against " + b.dump();
}

// "" when the quick reader agrees with the general one on `text` (or gave up), else why not.
std::string Disagreement(const std::string& text) {
    json general;
    bool generalRead = true;
    try {
        // Bad syntax and a number too large for a double, such as 1e400, throw different types,
        // both derived from json::exception, so either counts as a refusal.
        general = json::parse(text);
    } catch (const json::exception&) {
        generalRead = false;
    }
    json quick;
    // Giving up counts as agreement, so a reader that refused everything would pass here. Tests
    // that need a text to be accepted call ReadPlainJson themselves as well.
    if (!engine::ReadPlainJson(text, quick)) return "";
    if (!generalRead) return "accepted text the general reader refuses";
    return Difference(quick, general);
}

TEST(QuickJsonReader, ReadsContentExactlyAsTheGeneralReader) {
    // Several numbers sit where conversion is hard. 9007199254740993 is 2^53 + 1: as an integer it
    // is kept exactly, but with ".0" it lies halfway between two doubles and rounds to the even
    // one, 9007199254740992. For a repeated key the last value wins, even when its kind differs.
    const std::vector<std::string> texts = {
        R"({"name": "Gate", "position": [0, 1.5, -3.25], "active": true, "tag": null, "children": []})",
        R"([0, -0, 5, -5, 18446744073709551, -123456789012345678, 123456789012345678])",
        R"([0.0, -0.0, 1.0, 0.1, 0.3, -2.5e-3, 1E5, 1e+5, 1e-5, 6.02214076e23, 1.7976931348623157e308])",
        R"([4.9e-324, 2.2250738585072014e-308, 0.1000000000000000055511151231257827, 3.14159265358979323846264])",
        R"([1e22, 1e23, 9007199254740993, 9007199254740993.0, 123456789012345.6, 1234567890123456.7])",
        R"({"a": 1, "a": {"b": 2}, "c": [1], "c": "last"})",
        R"({"z": 1, "a": 2, "m": {"": ""}})",
        R"("esc \" \\ \/ \b \f \n \r \t end")",
        " \t\r\n[ { } , [ ] , \"\" ] \n",
        "true", "false", "null", "7", "\"\"",
    };
    for (const std::string& t : texts) {
        json quick;
        EXPECT_TRUE(engine::ReadPlainJson(t, quick)) << t;
        EXPECT_EQ(Disagreement(t), "") << t;
    }
}

TEST(QuickJsonReader, GivesUpOnWhatItDoesNotRead) {
    const std::vector<std::string> texts = {
        "", " ", "01", "-", "-a", "1.", ".5", "1e", "1e+", "+1", "0x10", "[1,]", "{\"a\":1,}", "[1 2]",
        "{\"a\" 1}", "{1: 2}", "{'a': 1}", "tru", "nul", "[true false]", "[1] x", "[1]]", "{}}",
        "[NaN]", "[Infinity]", "1e400", "-1e400", "12345678901234567890", "-12345678901234567890",
        "\"tab\there\"", std::string("\"nul\0\"", 6), "\"\\u0041\"", "\"\\x\"", "\"caf\xc3\xa9\"",
        "\"\xff\"", "\xEF\xBB\xBF{}", "// note\n{}", "{\"a\": 1 /* c */}", "\"open", "[", "{",
        std::string(513, '[') + std::string(513, ']'),
    };
    for (const std::string& t : texts) {
        json quick;
        EXPECT_FALSE(engine::ReadPlainJson(t, quick)) << t;
    }
    // The deepest nesting content may use is still read.
    const std::string deepest = std::string(512, '[') + std::string(512, ']');
    json quick;
    EXPECT_TRUE(engine::ReadPlainJson(deepest, quick));
    EXPECT_EQ(Disagreement(deepest), "");
}

TEST(QuickJsonReader, NumbersConvertToTheSameBits) {
    std::mt19937_64 random(29);
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        double v;
        const uint64_t bits = random();
        // Random bits reach all exponents, subnormals included, which random decimals would hardly
        // touch. Infinities and NaN have no JSON spelling and are skipped.
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        const int digits = 1 + static_cast<int>(random() % 18);
        const char* form = random() % 2 ? "%.*g" : "%.*e";
        // Rounding to few digits can leave the range of double: 1.79e308 with one digit prints as
        // 2e+308, which the general reader refuses, so the quick one must give up too.
        std::snprintf(buffer, sizeof buffer, form, digits, v);
        EXPECT_EQ(Disagreement(buffer), "") << buffer;
        // Short decimals as designers write them.
        const int whole = static_cast<int>(random() % 2000) - 1000;
        const int fraction = static_cast<int>(random() % 100000);
        // The width is a minimum that pads with zeros: whole -12, width 3 and fraction 7 give
        // "-12.007", while fraction 1234 with width 1 keeps its four digits.
        std::snprintf(buffer, sizeof buffer, "%d.%0*d", whole, 1 + static_cast<int>(random() % 5), fraction % 10000);
        EXPECT_EQ(Disagreement(buffer), "") << buffer;
    }
}

TEST(QuickJsonReader, NeverAcceptsWhatTheGeneralReaderRefuses) {
    // Mutations of well-formed text: bytes replaced, dropped or repeated.
    const std::string base =
        R"({"name": "Box", "components": [{"type": "BoxCollider", "size": [1, 2.5, -3e2]}], "on": true, "x": null, "s": "a\nb"})";
    // The characters are those that steer a JSON reader: structure, escapes, letters of the
    // literals, number parts and comment marks, with two bytes that are not valid UTF-8 by
    // themselves.
    const std::string alphabet = "{}[]:,\" \\ntfule0123456789.-+eE\t\x80\xff/*";
    std::mt19937 random(7);
    for (int i = 0; i < 30000; ++i) {
        std::string t = base;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !t.empty(); ++e) {
            const size_t at = random() % t.size();
            switch (random() % 3) {
                case 0: t[at] = alphabet[random() % alphabet.size()]; break;
                case 1: t.erase(at, 1); break;
                // A repeated byte can break the text, as "[" becoming "[[", or leave it valid with
                // another value, as 2.5 becoming 22.5; then the values are compared.
                default: t.insert(at, 1, t[at]); break;
            }
        }
        EXPECT_EQ(Disagreement(t), "") << t;
    }
}

TEST(QuickJsonReader, ReadsEveryShippedFileAsTheGeneralReader) {
    size_t files = 0, quick = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GR_ASSETS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++files;
        json j;
        // Counted separately because Disagreement does not tell a file read quickly from one given
        // up on.
        quick += engine::ReadPlainJson(text.str(), j) ? 1 : 0;
        EXPECT_EQ(Disagreement(text.str()), "") << entry.path();
    }
    EXPECT_GT(files, 0u);
    // The point of the quick reader: shipped content takes it (a file may fall back, not most).
    EXPECT_GT(quick * 2, files) << quick << " of " << files << " files read quickly";
}

}  // namespace
