/*
 * Turns the text of a JSON content file into a tree, and the tree into C++ fields, recording
 * errors instead of throwing them. ParseJson makes the tree; ReadFields matches each key to a
 * field table and runs that field's reader, which comes back to the Read methods or a FieldCodec
 * here, so control recurses along the shape of the JSON. They share one State: the pointer stack
 * that names the current place, the errors, the fields already set, and the references and calls
 * queued until the file is built. A reader that returns false has recorded why, and loops over
 * fields, calls and keys go on after a bad entry so that one load can report several mistakes.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/content/ContentLimits.h"

#include "engine/content/LoadState.h"
#include "engine/content/QuickJsonReader.h"
#include "engine/core/Curve.h"
#include "engine/core/Layers.h"

namespace engine {

using nlohmann::json;

// Only the first pointerDepth strings are live; later ones are leftovers kept for reuse. In file
// a.json with tokens "x" and "0" the result is "a.json: /x/0", and at the root just "a.json".
std::string ReadContext::State::Where() const {
    std::string p;
    for (size_t i = 0; i < pointerDepth; ++i) p += "/" + pointer[i];
    return p.empty() ? file : file + ": " + p;
}

// A hash set of (object, field) pairs with linear probing; false means the pair was already there.
// The table size must stay a power of two because the mask below depends on it: it starts at 64
// and doubles.
bool ReadContext::State::FieldSet::Insert(const void* object, const void* field) {
    if (!object) object = &m_count;  // a free slot is the null pair: stand in for null
    // With 64 slots the 33rd pair triggers growth, since 2 * 33 > 64. The free slots this
    // guarantees are also what ends the probe loop for a new pair.
    if (2 * (m_count + 1) > m_slots.size()) {  // at most half full
        std::vector<Slot> old(std::max<size_t>(64, 2 * m_slots.size()));
        // After the swap the larger, empty table is in place and old holds the former entries.
        // They must be inserted afresh because a slot depends on the table size; the doubled table
        // has room, so these nested calls do not grow it again.
        old.swap(m_slots);
        m_count = 0;
        for (const Slot& s : old)
            if (s.first) Insert(s.first, s.second);
    }
    const size_t mask = m_slots.size() - 1;
    // The multiplication binds tighter than the shift, so the product's low seven bits are dropped
    // before the mask picks a slot. Aligned addresses tend to agree in their low bits and would
    // otherwise crowd together.
    size_t i = (std::hash<const void*>()(object) * 31 + std::hash<const void*>()(field)) * 0x9E3779B97F4A7C15ull >> 7;
    // i may run past the end of the table; the mask wraps it round to the start.
    for (;; ++i) {
        Slot& s = m_slots[i & mask];
        if (!s.first) {
            s = {object, field};
            ++m_count;
            return true;
        }
        if (s.first == object && s.second == field) return false;
    }
}

// The error names the current pointer, so call this while the key's Scope is open. A key repeated
// inside one JSON object does not show up here, since the tree holds only its last value; a hit
// means the same field was reached a second time.
bool ReadContext::State::FirstSet(const void* object, const void* field) {
    if (fieldsSet.Insert(object, field)) return true;
    Error(Where(), "this field is already set in this file (two overrides of one field?)");
    return false;
}

// Keeps error messages short: 60 bytes pass unchanged, while 61 or more become the first 57 and
// three dots.
std::string Describe(const json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

namespace {

using content_limits::MAX_JSON_DEPTH;

// "line L, column C" of a byte offset, as a designer's editor counts them.
std::string LineColumn(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the bracket that nests deeper than the limit, or npos. A scan of its own
// because the reader's callbacks do not carry positions; it runs only for a file that did not
// read, so a file that reads is scanned once, by the reader.
size_t TooDeepAt(const std::string& text) {
    int depth = 0;
    // Brackets inside strings must not count, and an escaped quote must not end the string, so
    // both states are tracked.
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly MAX_JSON_DEPTH levels pass, the same bound PositionedBuilder applies, so
            // both agree on which files are too deep.
            if (++depth > MAX_JSON_DEPTH) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// The reader's own tree builder, keeping the position and text of the first error instead of
// throwing: a number too large for a double is reported here, not as a parse exception. It
// stops at the first array or object nested deeper than the limit.
class PositionedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    // The false turns off the base class's exceptions; errors arrive through parse_error and
    // is_errored instead.
    explicit PositionedBuilder(json& root) : json_sax_dom_parser(root, false) {}
    // Deeper comes first so that a refused level is never built. Returning false makes the parser
    // stop without calling parse_error, which leaves message empty; ParseJson then finds the place
    // with TooDeepAt.
    bool start_object(std::size_t n) { return Deeper() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return Deeper() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --m_depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --m_depth;
        return json_sax_dom_parser::end_array();
    }
    template <class Exception>
    bool parse_error(size_t position, const std::string& token, const Exception& e) {
        // Positions count from one. For "[1e999]" the number ends at position 6 and its token has
        // 5 characters, so the adjustment below gives 2, which ParseJson turns into offset 1, the
        // digit 1.
        errorAt = position;
        std::string what = e.what();
        // A number too large is reported after it was read: point at its start instead.
        if (e.id == 406 && token.size() < position) errorAt = position - token.size() + 1;
        if (auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
        message = what;
        if (e.id == 406 && !token.empty()) message = "number out of range: " + token.substr(0, 40);
        // The base call marks the builder as errored and returns false, which ends the parse.
        return json_sax_dom_parser::parse_error(position, token, e);
    }
    size_t errorAt = 0;
    std::string message;

private:
    bool Deeper() { return ++m_depth <= MAX_JSON_DEPTH; }
    int m_depth = 0;
};

}  // namespace

// On true, out is the whole tree. On false, out is null and exactly one error has been added to
// state.
bool ParseJson(const std::string& text, json& out, ReadContext::State& state) {
    auto fail = [&](size_t offset, const std::string& what) {
        state.errors.push_back(state.file + ": " + LineColumn(text, offset) + ": invalid JSON: " + what);
        out = json();
        return false;
    };
    // Nesting too deep is the error reported for a file that has it, whatever else is wrong.
    auto tooDeep = [&] {
        const size_t at = TooDeepAt(text);
        if (at == std::string::npos) return false;
        fail(at, "arrays and objects nest deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
        return true;
    };
    // Well-formed plain content is read by the quick reader; the general reader reads the
    // rest and names what is wrong.
    if (ReadPlainJson(text, out)) return true;
    // The quick reader leaves out unspecified when it gives up, so it must be cleared before the
    // builder fills it.
    out = json();
    PositionedBuilder builder(out);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &builder);
    } catch (const json::exception& e) {  // not expected with a non-throwing builder; never abort
        if (tooDeep()) return false;
        // No position is known for an exception, so the error points at the end of the text.
        return fail(text.size(), e.what());
    }
    if (!ok || builder.is_errored()) {
        if (tooDeep()) return false;
        // errorAt counts from one and offsets from zero; an errorAt of zero means no position was
        // recorded, and the start of the file is named.
        return fail(builder.errorAt > 0 ? builder.errorAt - 1 : 0, builder.message.empty() ? "unreadable" : builder.message);
    }
    return true;
}

// Escapes a key as JSON Pointer asks, so that a slash within it does not read as another level:
// "a/b~c" becomes "a~1b~0c". Going through the characters once keeps the added tildes from being
// escaped again.
static std::string EscapeToken(std::string t) {
    std::string out;
    for (char c : t) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Pushes one token for the lifetime of the object. Scopes must end in the reverse of the order
// they began, because the destructor drops whatever is on top.
ReadContext::Scope::Scope(ReadContext& ctx, std::string_view token) : m_ctx(ctx) {
    State& st = ctx.m_state;
    if (st.pointerDepth == st.pointer.size()) st.pointer.emplace_back();
    // Taken after the emplace_back, which may move the strings. The slot may hold an old token;
    // assigning over it reuses its memory.
    std::string& slot = st.pointer[st.pointerDepth++];
    bool plain = true;  // nearly every key and index
    for (const char c : token) plain = plain && c != '~' && c != '/';
    if (plain)
        slot.assign(token);
    else
        slot = EscapeToken(std::string(token));
}
ReadContext::Scope::~Scope() { --m_ctx.m_state.pointerDepth; }

// Only records the error; the caller must still return false itself.
void ReadContext::Expected(const json& value, std::string_view what) {
    m_state.Error(m_state.Where(), "expected " + std::string(what) + ", got " + Describe(value));
}
void ReadContext::Fail(std::string_view message) { m_state.Error(m_state.Where(), std::string(message)); }
const std::string& ReadContext::file() const { return m_state.file; }
std::string ReadContext::pointer() const {
    std::string p;
    for (size_t i = 0; i < m_state.pointerDepth; ++i) p += "/" + m_state.pointer[i];
    return p;
}
// Looks at the whole State, so an error recorded earlier, by ParseJson for example, counts too.
bool ReadContext::failed() const { return !m_state.errors.empty(); }

// On a mismatch out keeps its value, as in the other single-value readers below. Numbers are not
// converted: 1 is refused.
bool ReadContext::ReadBool(const json& v, bool& out) {
    if (!v.is_boolean()) {
        Expected(v, "true or false");
        return false;
    }
    out = v.get<bool>();
    return true;
}

// Accepts a float with no fraction, so 3.0 reads as 3 while 3.5 is refused. Both ends of the range
// are allowed.
bool ReadContext::ReadInteger(const json& v, int64_t& out, int64_t min, int64_t max) {
    int64_t value = 0;
    if (v.is_number_integer()) {
        // The library's integer test covers unsigned values too. Without this check
        // 18446744073709551615 would convert to -1 and could pass the range test.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
            Expected(v, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return false;
        }
        value = v.get<int64_t>();
    } else if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() &&
               std::abs(v.get<double>()) < 9e18) {
        // The 9e18 bound above keeps this cast within int64_t, whose top is about 9.22e18; casting
        // a larger double is undefined.
        value = static_cast<int64_t>(v.get<double>());
    } else {
        Expected(v, "a whole number");
        return false;
    }
    if (value < min || value > max) {
        Expected(v, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return false;
    }
    out = value;
    return true;
}

// Every number in content ends up in a float; one beyond its range would become infinity and
// poison whatever it touches (positions, progress, timers) without a word.
static bool FitsFloat(const json& v) { return std::abs(v.get<double>()) <= FLT_MAX; }
static constexpr std::string_view FLOAT_RANGE = "a number from -3.4e38 to 3.4e38";

bool ReadContext::ReadNumber(const json& v, double& out) {
    if (!v.is_number()) {
        Expected(v, "a number");
        return false;
    }
    // 1e39 is a valid double, yet it is refused here even though out is a double.
    if (!FitsFloat(v)) {
        Expected(v, FLOAT_RANGE);
        return false;
    }
    out = v.get<double>();
    return true;
}

bool ReadContext::ReadString(const json& v, std::string& out) {
    if (!v.is_string()) {
        Expected(v, "a string");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

// out needs room for count floats. When v is shorter, the remaining entries keep what the caller
// put there, so callers with optional entries fill in defaults first.
bool ReadContext::ReadFloats(const json& v, float* out, size_t minCount, size_t count, std::string_view what) {
    bool shapeOk = v.is_array() && v.size() >= minCount && v.size() <= count;
    if (shapeOk)
        for (auto& e : v) shapeOk = shapeOk && e.is_number();
    if (!shapeOk) {
        Expected(v, what);
        return false;
    }
    // Runs only once every element is known to be a number, because get<double> throws on other
    // kinds. The Scope makes the error name the element rather than the list.
    for (size_t i = 0; i < v.size(); ++i)
        if (!FitsFloat(v[i])) {
            auto s = Enter(i);
            Expected(v[i], FLOAT_RANGE);
            return false;
        }
    // Written last, so a refused list leaves out untouched.
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].get<float>();
    return true;
}

bool ReadContext::IsNull(const json& v) const { return v.is_null(); }

bool ReadContext::ExpectArray(const json& v, size_t& size, std::string_view what) {
    if (!v.is_array()) {
        Expected(v, what);
        return false;
    }
    size = v.size();
    return true;
}

// index must be below the size ExpectArray gave; the library's const operator[] does not check it.
const json& ReadContext::Element(const json& array, size_t index) const { return array[index]; }

// Takes one name or a list of names whose values are combined with bitwise or. Names must match
// exactly, including case.
bool ReadContext::ReadEnum(const json& v, std::type_index type, int64_t& out) {
    const auto* names = FindEnumNames(type);
    if (!names) {
        Fail("the enum " + EnumTypeName(type) + " has no registered names");
        return false;
    }
    // A lambda, so the list of names is put together only when a lookup fails.
    auto expectation = [&] {
        std::string s = "one of";
        for (size_t i = 0; i < names->size(); ++i) s += (i ? ", " : " ") + (*names)[i].name;
        return s;
    };
    auto lookup = [&](const json& e, int64_t& value) {
        if (e.is_string())
            for (auto& n : *names)
                if (n.name == e.get<std::string>()) {
                    value = n.value;
                    return true;
                }
        Expected(e, expectation());
        return false;
    };
    if (v.is_array()) {  // a set of flags
        // Names worth 1 and 4 give 5, and an empty list gives 0. Each bad name gets its own error,
        // and out is written only when all were found.
        int64_t bits = 0;
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            auto s = Enter(i);
            int64_t one = 0;
            if (lookup(v[i], one))
                bits |= one;
            else
                ok = false;
        }
        if (ok) out = bits;
        return ok;
    }
    return lookup(v, out);
}

// Fields the JSON leaves out keep their values. obj must point to the very type the table's
// readers cast it to, since a void pointer carries no check.
bool ReadContext::ReadFields(const json& v, const FieldTable& table, void* obj, std::string_view typeName) {
    if (!v.is_object()) {
        Expected(v, "an object");
        return false;
    }
    bool ok = true;
    for (auto& [key, value] : v.items()) {
        auto s = Enter(key);
        const FieldInfo* f = table.Find(key);
        if (!f) {
            Fail("unknown field of " + std::string(typeName));
            ok = false;
            continue;
        }
        // Checked before the read, so a second value never overwrites the first. The pair is
        // needed because a record that is its owner's first member can share the owner's address;
        // the FieldInfo tells them apart.
        if (!m_state.FirstSet(obj, f)) {
            ok = false;
            continue;
        }
        // The read stands to the left of && so that it runs, and reports its errors, even after an
        // earlier field failed.
        ok = f->read(value, obj, *this) && ok;
    }
    return ok;
}

// A reference is checked for its shape now and resolved after the whole file is built.
static bool ReferenceShapeOk(const json& v) {
    if (!v.is_object()) return false;
    const bool hasRef = v.contains("ref"), hasAsset = v.contains("asset");
    // Equal means both keys or neither; exactly one must be present. It also ensures the key
    // looked up next exists, which the const operator[] requires.
    if (hasRef == hasAsset) return false;
    const json& key = hasRef ? v["ref"] : v["asset"];
    if (!key.is_string()) return false;
    for (auto& [k, value] : v.items()) {
        if (k == "ref" || k == "asset") continue;
        if (k != "component" || !value.is_string()) return false;
    }
    return true;
}

// A null is accepted, queues nothing and leaves the field as it was.
bool ReadContext::ReadReference(const json& v, RefSlot slot) {
    if (v.is_null()) return true;
    if (!ReferenceShapeOk(v)) {
        Expected(v, "a reference {\"ref\": id} or {\"asset\": path} (with an optional \"component\")");
        return false;
    }
    // The place is recorded now because the pointer stack will have moved on by the time the
    // reference is resolved.
    m_state.refs.push_back({m_state.Where(), v, std::move(slot)});
    return true;
}

// Replaces the list with the authored calls and queues each valid one for resolution. A queued
// call holds the address of out and an index, so out must stay where it is, at this size, until
// the calls are resolved.
bool ReadContext::ReadEvents(const json& v, std::vector<AuthoredCall>& out) {
    if (!v.is_array()) {
        Expected(v, "a list of calls [{\"target\": ..., \"method\": ...}]");
        return false;
    }
    out.clear();
    out.resize(v.size());  // sized once: resolution writes into the entries
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = Enter(i);
        const json& e = v[i];
        // The contains tests must come before the lookup of "method", since the const operator[]
        // needs the key to exist.
        if (!e.is_object() || !e.contains("target") || !e.contains("method") || !e["method"].is_string()) {
            Expected(e, "a call {\"target\": reference, \"method\": name[, \"arg\": value]}");
            ok = false;
            continue;
        }
        bool shapeOk = true;
        for (auto& [k, value] : e.items())
            if (k != "target" && k != "method" && k != "arg") {
                auto ks = Enter(k);
                Fail("unknown key of a call (expected target, method or arg)");
                shapeOk = false;
            }
        {
            // The block closes this Scope before the call's place is taken below, so that place is
            // the entry, as in "/0", not "/0/target".
            auto ts = Enter("target");
            if (!ReferenceShapeOk(e["target"])) {
                Expected(e["target"], "a reference {\"ref\": id} or {\"asset\": path} (with an optional \"component\")");
                shapeOk = false;
            }
        }
        if (!shapeOk) {
            ok = false;
            continue;
        }
        ReadContext::State::PendingCall call;
        call.where = m_state.Where();
        call.target = e["target"];
        call.method = e["method"].get<std::string>();
        out[i].method = call.method;
        call.hasArg = e.contains("arg");
        if (call.hasArg) call.arg = e["arg"];
        call.list = &out;
        call.index = i;
        m_state.calls.push_back(std::move(call));
    }
    return ok;
}

// ---- Built-in codecs ---------------------------------------------------------------------

bool FieldCodec<Vec2>::Read(const json& v, Vec2& out, ReadContext& ctx) {
    // Needs no defaults: the least and greatest counts are equal, so success fills every entry.
    float f[2];
    if (!ctx.ReadFloats(v, f, 2, 2, "[x, y]")) return false;
    out = {f[0], f[1]};
    return true;
}

bool FieldCodec<Vec3>::Read(const json& v, Vec3& out, ReadContext& ctx) {
    float f[3];
    if (!ctx.ReadFloats(v, f, 3, 3, "[x, y, z]")) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

bool FieldCodec<Vec4>::Read(const json& v, Vec4& out, ReadContext& ctx) {
    float f[4];
    if (!ctx.ReadFloats(v, f, 4, 4, "[x, y, z, w]")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Content gives three angles, not the four quaternion components; a list of four is refused.
bool FieldCodec<Quat>::Read(const json& v, Quat& out, ReadContext& ctx) {
    float f[3];
    if (!ctx.ReadFloats(v, f, 3, 3, "Euler degrees [x, y, z]")) return false;
    out = Euler(f[0], f[1], f[2]);
    return true;
}

bool FieldCodec<Color>::Read(const json& v, Color& out, ReadContext& ctx) {
    // Supplies the alpha when it is left out: [1, 0, 0] becomes an opaque red with alpha 1.
    float f[4] = {1, 1, 1, 1};
    if (!ctx.ReadFloats(v, f, 3, 4, "a colour [r, g, b] or [r, g, b, a]")) return false;
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}

bool FieldCodec<LayerMask>::Read(const json& v, LayerMask& out, ReadContext& ctx) {
    // A whole number is the mask itself, not a layer index: 5 selects layers 0 and 2.
    if (v.is_number_integer()) {
        int64_t bits = 0;
        if (!ctx.ReadInteger(v, bits, 0, 0xFFFFFFFFll)) return false;
        out = LayerMask(static_cast<uint32_t>(bits));
        return true;
    }
    if (!v.is_array()) {
        ctx.Expected(v, "a list of layer names");
        return false;
    }
    uint32_t bits = 0;
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        auto s = ctx.Enter(i);
        // Entries that are not strings get -1, so they take the same error path as names for which
        // the lookup gives a negative index.
        const int layer = v[i].is_string() ? Layers::NameToLayer(v[i].get<std::string>()) : -1;
        if (layer < 0) {
            ctx.Expected(v[i], "a layer name");
            ok = false;
            continue;
        }
        // Layers 1 and 3 give 2 | 8 = 10. The layer must be below 32 for the shift to be defined.
        bits |= 1u << layer;
    }
    if (ok) out = LayerMask(bits);
    return ok;
}

bool FieldCodec<Curve>::Read(const json& v, Curve& out, ReadContext& ctx) {
    // "curve" must be the only key, so a misspelt or extra key is reported rather than ignored.
    if (!v.is_object() || v.size() != 1 || !v.contains("curve")) {
        ctx.Expected(v, "{\"curve\": preset name or [[t, v, inTangent, outTangent], ...]}");
        return false;
    }
    auto s = ctx.Enter("curve");
    const json& c = v["curve"];
    if (c.is_string()) {
        auto preset = Curve::Preset(c.get<std::string>());
        if (!preset) {
            ctx.Expected(c, "a curve preset (linear, easeInOut, constant1, overshoot)");
            return false;
        }
        out = *preset;
        return true;
    }
    if (!c.is_array()) {
        ctx.Expected(c, "a curve preset name or a list of keys");
        return false;
    }
    std::vector<Keyframe> keys;
    bool ok = true;
    for (size_t i = 0; i < c.size(); ++i) {
        auto ks = ctx.Enter(i);
        // Tangents left out are zero: [0.5, 2] is a key at time 0.5 with value 2 and flat
        // tangents.
        float f[4] = {0, 0, 0, 0};
        if (!ctx.ReadFloats(c[i], f, 2, 4, "a key [time, value(, inTangent, outTangent)]")) {
            ok = false;
            continue;
        }
        // Equal times are allowed; only a step back is refused. The late key is still added, so
        // the next one is compared with it: times 0, 2, 1, 1.5 give one error, not two.
        if (!keys.empty() && f[0] < keys.back().time) {
            ctx.Fail("keys must be in time order");
            ok = false;
        }
        keys.push_back({f[0], f[1], f[2], f[3]});
    }
    // The curve is replaced only if every key was good; otherwise out keeps its former value.
    if (ok) out = Curve(std::move(keys));
    return ok;
}

}  // namespace engine
