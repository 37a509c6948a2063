// JSON text for plain records: a struct lists its members once, and gets a writer and a reader.
//
//     struct Score {
//         int coins = 0;
//         std::string name;
//         static constexpr auto Members() {
//             return std::make_tuple(engine::Member("coins", &Score::coins),
//                                    engine::Member("name", &Score::name));
//         }
//     };
//     engine::ToJson(score)                      -> {"coins":0,"name":""}
//     engine::FromJsonOverwrite(text, score)     -> true when `text` is a JSON object
//
// Member types: bool, integers, float, double, std::string, and records (nested objects).
#pragma once

#include "engine/services/JsonText.h"

#include <algorithm>
#include <concepts>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

template <class Record, class Value>
struct MemberInfo {
    std::string_view name;
    Value Record::*pointer;
};

/// One entry of a record's Members() list: the JSON member name and the field.
template <class Record, class Value>
constexpr MemberInfo<Record, Value> Member(std::string_view name, Value Record::*pointer) {
    return {name, pointer};
}

/// A type with `static constexpr auto Members()` returning a tuple of Member(...) entries.
template <class T>
concept JsonRecord = requires { T::Members(); };

namespace json_detail {

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

template <class T>
void Write(std::string& out, const T& value);

// Whether a double rounds to a finite T; checked before converting, since converting a
// value beyond T's range has no defined result.
template <std::floating_point T>
bool FitsReal(double number) {
    if constexpr (sizeof(T) >= sizeof(double)) {
        return std::isfinite(number);
    } else {
        // Halfway between the largest float and 2^128: from here on the value rounds to infinity.
        constexpr double LIMIT = 0x1.ffffffp127;
        return std::fabs(number) < LIMIT;
    }
}

template <class T>
bool Read(const JsonNode& node, T& value);

template <JsonRecord T>
void WriteRecord(std::string& out, const T& record) {
    out += '{';
    bool first = true;
    auto writeMember = [&](const auto& member) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, member.name);
        out += ':';
        Write(out, record.*(member.pointer));
    };
    std::apply([&](const auto&... member) { (writeMember(member), ...); }, T::Members());
    out += '}';
}

template <JsonRecord T>
void ReadRecord(const JsonNode& object, T& record) {
    std::apply([&](const auto&... member) { (Read(object.Find(member.name), record.*(member.pointer)), ...); },
               T::Members());
}

template <class T>
void Write(std::string& out, const T& value) {
    if constexpr (std::same_as<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (Integer<T> && std::is_signed_v<T>) {
        AppendJsonInteger(out, value);
    } else if constexpr (Integer<T>) {
        AppendJsonUnsigned(out, value);
    } else if constexpr (std::floating_point<T>) {
        AppendJsonNumber(out, value);
    } else if constexpr (std::same_as<T, std::string>) {
        AppendJsonString(out, value);
    } else if constexpr (JsonRecord<T>) {
        WriteRecord(out, value);
    } else {
        static_assert(sizeof(T) == 0, "JsonRecord member type not supported");
    }
}

// A value of the wrong kind (or out of the member's range) leaves the member as it was.
template <class T>
bool Read(const JsonNode& node, T& value) {
    if (!node.IsPresent()) return false;
    if constexpr (std::same_as<T, bool>) {
        return node.GetBool(value);
    } else if constexpr (Integer<T>) {
        std::int64_t number = 0;
        if (!node.GetInteger(number) || !std::in_range<T>(number)) return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::floating_point<T>) {
        double number = 0;
        if (!node.GetNumber(number) || !FitsReal<T>(number)) return false;
        // Between the largest float and the limit the value rounds to the largest float; the
        // clamp does that rounding without an out-of-range conversion.
        constexpr double MAX = static_cast<double>(std::numeric_limits<T>::max());
        value = static_cast<T>(std::clamp(number, -MAX, MAX));
        return true;
    } else if constexpr (std::same_as<T, std::string>) {
        return node.GetString(value);
    } else if constexpr (JsonRecord<T>) {
        if (!node.IsObject()) return false;
        ReadRecord(node, value);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "JsonRecord member type not supported");
    }
}

}  // namespace json_detail

/// The record as compact JSON: members in Members() order, no whitespace, numbers in their
/// shortest exact form (a non-finite float is written as null).
template <JsonRecord T>
std::string ToJson(const T& record) {
    std::string out;
    json_detail::WriteRecord(out, record);
    return out;
}

/// Reads `text` into `record`. When `text` is not a JSON object (empty, garbage, `null`, an
/// array, a number ...) returns false and leaves `record` untouched. Otherwise returns true:
/// listed members present with a value of their kind are overwritten, absent members and
/// members of the wrong kind keep their current values, unknown members are ignored. Integers
/// must be written as JSON integers within the member type's range (5.0 does not fill an int).
/// Nested records follow the same rules one level down.
template <JsonRecord T>
bool FromJsonOverwrite(std::string_view text, T& record) {
    auto document = JsonDocument::Parse(text);
    if (!document || !document->Root().IsObject()) return false;
    json_detail::ReadRecord(document->Root(), record);
    return true;
}

}  // namespace engine
