/*
 * Checks that structs are written as compact JSON and read back without loss, and that reading is
 * strict about the text as a whole but lenient about single members. Each sample struct gives its
 * JSON names and member pointers in a Members() tuple, which is what ToJson and FromJsonOverwrite
 * work from. Reading lands on top of an existing object, so the structs' defaults are part of the
 * expectations. The last test compares the string writer with nlohmann's own output.
 */
#include "engine/services/JsonRecord.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "engine/services/JsonText.h"

namespace {

struct PlayerRecord {
    int coins = 0;
    int currentLevel = 1;
    bool operator==(const PlayerRecord&) const = default;
    // The tuple decides both the JSON names and the order of output. A field left out of it would
    // be neither written nor read.
    static constexpr auto Members() {
        return std::make_tuple(engine::Member("coins", &PlayerRecord::coins),
                               engine::Member("currentLevel", &PlayerRecord::currentLevel));
    }
};

struct Inner {
    float speed = 1.5f;
    bool on = false;
    bool operator==(const Inner&) const = default;
    static constexpr auto Members() {
        return std::make_tuple(engine::Member("speed", &Inner::speed), engine::Member("on", &Inner::on));
    }
};

// Nearly all defaults differ from zero and from an empty string, so a member that was wrongly
// reset shows up as different from one that was kept.
struct Mixed {
    int count = 7;
    float ratio = 0.25f;
    bool flag = true;
    std::string name = "old";
    Inner inner;
    // Compares all fields, the nested struct included, so a read that touches a member it should
    // leave alone fails the comparison.
    bool operator==(const Mixed&) const = default;
    static constexpr auto Members() {
        return std::make_tuple(engine::Member("count", &Mixed::count), engine::Member("ratio", &Mixed::ratio),
                               engine::Member("flag", &Mixed::flag), engine::Member("name", &Mixed::name),
                               engine::Member("inner", &Mixed::inner));
    }
};

TEST(JsonRecordWrite, MembersInDeclarationOrderWithoutWhitespace) {
    EXPECT_EQ(engine::ToJson(PlayerRecord{5, 2}), R"({"coins":5,"currentLevel":2})");
    // Both ends of the int range, where negating or narrowing a value on the way to text would go
    // wrong.
    EXPECT_EQ(engine::ToJson(PlayerRecord{INT_MIN, INT_MAX}), R"({"coins":-2147483648,"currentLevel":2147483647})");
    EXPECT_EQ(engine::ToJson(Mixed{}),
              R"({"count":7,"ratio":0.25,"flag":true,"name":"old","inner":{"speed":1.5,"on":false}})");

    Mixed awkward;
    awkward.name = "a\"b\\c\nd\x01";
    // JSON has no NaN, so the member is written as null. Reading null keeps the current value, so
    // a NaN does not survive a round trip.
    awkward.ratio = NAN;
    awkward.inner.speed = 0.1f;
    EXPECT_EQ(engine::ToJson(awkward),
              R"({"count":7,"ratio":null,"flag":true,"name":"a\"b\\c\nd\u0001","inner":{"speed":0.1,"on":false}})");
}

TEST(JsonRecordWrite, WhatIsWrittenReadsBackExactly) {
    Mixed written;
    written.count = -123456;
    // One third has no short decimal form, so it comes back equal only if enough digits are
    // written, up to nine for a float.
    written.ratio = 1.0f / 3.0f;
    written.flag = false;
    // A three-byte and a four-byte UTF-8 character, plus quotes that need escaping.
    written.name = "\xE2\x82\xAC \xF0\x9F\x8E\xAE \"gate\"";
    written.inner = {FLT_MAX, true};
    // Each start value differs from the written one, so a member that was skipped on reading
    // cannot pass by chance.
    Mixed read{0, 0, true, "", {0, false}};
    ASSERT_TRUE(engine::FromJsonOverwrite(engine::ToJson(written), read));
    EXPECT_EQ(read, written);

    Mixed tiny;
    // The smallest positive float is subnormal, and a writer or parser that flushes such values
    // would give 0. The target starts at 0.25, so a skipped member would show too.
    tiny.ratio = FLT_TRUE_MIN;
    Mixed back;
    ASSERT_TRUE(engine::FromJsonOverwrite(engine::ToJson(tiny), back));
    EXPECT_EQ(back.ratio, FLT_TRUE_MIN);
}

struct ReadCase {
    const char* name;
    std::string text;
    // Says only that the text as a whole was an object. Rows with a member of the wrong kind are
    // still accepted and just keep that member's old value.
    bool accepted;
    Mixed expected;  // starting from Mixed{}
};
// A failure names the row.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// Starts from the defaults and applies the change, so a row states only the members that should
// differ.
Mixed With(auto change) {
    Mixed m;
    change(m);
    return m;
}

class JsonRecordRead : public ::testing::TestWithParam<ReadCase> {};

// The rejected rows need the whole text to be checked before anything is stored: in the truncated
// row count is complete before the text breaks off, yet it must still be 7.
TEST_P(JsonRecordRead, OverwritesOnlyWhatTheTextSupplies) {
    const ReadCase& c = GetParam();
    Mixed record;
    EXPECT_EQ(engine::FromJsonOverwrite(c.text, record), c.accepted);
    EXPECT_EQ(record, c.expected) << engine::ToJson(record);
}

// The limits follow the member's type. 2147483648 is one above the int maximum, so count stays 7,
// and 1e39 is above the float maximum of about 3.4e38, so ratio stays 0.25. 5.0 is refused for an
// int because it is written as a fraction, while 3 is fine for a float. Names match by case, so
// "Count" does not touch count. A member given twice takes the later value.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonRecordRead,
    ::testing::Values(
        // Not an object: rejected, record untouched.
        ReadCase{"empty", "", false, Mixed{}},
        ReadCase{"whitespace", "  \n", false, Mixed{}},
        ReadCase{"null", "null", false, Mixed{}},
        ReadCase{"garbage", "coins=5", false, Mixed{}},
        ReadCase{"array", R"([{"count":1}])", false, Mixed{}},
        ReadCase{"number", "5", false, Mixed{}},
        ReadCase{"string", R"("{\"count\":1}")", false, Mixed{}},
        ReadCase{"boolean", "true", false, Mixed{}},
        ReadCase{"truncated", R"({"count":1)", false, Mixed{}},
        ReadCase{"trailingText", R"({"count":1} x)", false, Mixed{}},
        ReadCase{"twoObjects", R"({"count":1}{"count":2})", false, Mixed{}},
        // Objects: present members overwrite, absent ones keep their values.
        ReadCase{"emptyObject", "{}", true, Mixed{}},
        ReadCase{"allMembers",
                 R"({"count":-3,"ratio":2,"flag":false,"name":"new","inner":{"speed":-0.5,"on":true}})", true,
                 Mixed{-3, 2.0f, false, "new", {-0.5f, true}}},
        ReadCase{"someMembers", R"({"name":"n"})", true, With([](Mixed& m) { m.name = "n"; })},
        ReadCase{"otherOrderAndSpaces", " {\n \"flag\" : false , \"count\" : 9 }\n", true,
                 With([](Mixed& m) { m.flag = false, m.count = 9; })},
        ReadCase{"extraMembers", R"({"extra":1,"count":4,"more":{"deep":[1,{"x":null}]},"Count":5})", true,
                 With([](Mixed& m) { m.count = 4; })},
        ReadCase{"nestedPartial", R"({"inner":{"on":true}})", true, With([](Mixed& m) { m.inner.on = true; })},
        ReadCase{"nestedNotAnObject", R"({"inner":[1.0,true],"count":2})", true,
                 With([](Mixed& m) { m.count = 2; })},
        ReadCase{"nestedNameAtTopIgnored", R"({"speed":9,"on":true})", true, Mixed{}},
        // Wrong kinds keep the current value; the other members still load.
        ReadCase{"stringForInt", R"({"count":"5","ratio":0.5})", true, With([](Mixed& m) { m.ratio = 0.5f; })},
        ReadCase{"fractionForInt", R"({"count":5.5})", true, Mixed{}},
        ReadCase{"exponentForInt", R"({"count":5.0})", true, Mixed{}},
        ReadCase{"intOutOfRange", R"({"count":2147483648})", true, Mixed{}},
        ReadCase{"intAtRange", R"({"count":-2147483648})", true, With([](Mixed& m) { m.count = INT_MIN; })},
        ReadCase{"hugeUnsignedForInt", R"({"count":18446744073709551615})", true, Mixed{}},
        ReadCase{"boolForInt", R"({"count":true})", true, Mixed{}},
        ReadCase{"nullMember", R"({"count":null,"name":null,"inner":null})", true, Mixed{}},
        ReadCase{"objectForInt", R"({"count":{"count":1}})", true, Mixed{}},
        ReadCase{"intForFloat", R"({"ratio":3})", true, With([](Mixed& m) { m.ratio = 3.0f; })},
        ReadCase{"floatOutOfRange", R"({"ratio":1e39})", true, Mixed{}},
        ReadCase{"stringForFloat", R"({"ratio":"0.5"})", true, Mixed{}},
        ReadCase{"intForBool", R"({"flag":0})", true, Mixed{}},
        ReadCase{"numberForString", R"({"name":12})", true, Mixed{}},
        ReadCase{"duplicateMemberLastWins", R"({"count":1,"count":2})", true, With([](Mixed& m) { m.count = 2; })}),
    [](const auto& info) { return std::string(info.param.name); });

// The player record's stored form: `{"coins":5}` alone is five coins at level 1.
TEST(JsonRecordRead, PlayerRecordWithOnlyCoins) {
    PlayerRecord record;
    ASSERT_TRUE(engine::FromJsonOverwrite(R"({"coins":5})", record));
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(record, (PlayerRecord{5, 1}));
}

}  // namespace

// Plain text takes a short path; every text must come out as the library writes it (escapes,
// control characters, non-ASCII and invalid UTF-8 included), appended to what was there.
TEST(JsonStringWrite, MatchesTheLibraryForPlainAndSpecialText) {
    // The text with a zero byte needs its length of 6 given, since it would otherwise end after
    // "nul".
    const std::string cases[] = {"",         "CoinPickUp", "Level 1",      "a/b ~{}",        "say \"hi\"",
                                 "back\\slash", "tab\there",  "line\nbreak", "caf\xc3\xa9", "bad \xff byte",
                                 std::string("nul\0in", 6), "del\x7f"};
    for (const std::string& text : cases) {
        // The prefix shows up a writer that replaces the string instead of appending to it.
        std::string out = "x=";
        engine::AppendJsonString(out, text);
        // The arguments ask for no indentation and for non-ASCII text left as it is. The replace
        // handler puts U+FFFD in place of an invalid byte, where the default would throw.
        const std::string expected =
            "x=" + nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        EXPECT_EQ(out, expected) << text;
    }
}
