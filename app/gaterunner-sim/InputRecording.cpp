/*
 * Turns a recorded run into JSON text and back. Saving builds one document and hands its text to
 * an atomic write. Loading reads the file under a size limit, then streams it through a SAX reader
 * that stores good events at once, keeps the settings as small JSON values and remembers the first
 * unknown field and the first bad event. Only after the parse does Load check the settings, in a
 * fixed order, and then either report the bad event or take over the events.
 */
#include "InputRecording.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "SimOptions.h"
#include "engine/content/FieldCodec.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/services/AtomicFile.h"

using nlohmann::json;
using Type = engine::InputEvent::Type;

namespace {

constexpr size_t MAX_FILE_BYTES = 64u << 20;

struct TypeName {
    Type type;
    const char* name;
};
// Shared by EventJson and ReadEvent, so a name that is written can be read back. ReadEvent's
// message for an unknown type spells the names out again and has to change with this table.
constexpr TypeName TYPE_NAMES[] = {{Type::PointerDown, "down"},
                                   {Type::PointerMove, "move"},
                                   {Type::PointerUp, "up"},
                                   {Type::KeyDown, "key-down"},
                                   {Type::KeyUp, "key-up"}};

bool IsPointer(Type t) {
    return t == Type::PointerDown || t == Type::PointerMove || t == Type::PointerUp;
}

// A type missing from the table would leave the event without "type", and ReadEvent refuses such
// an event.
json EventJson(const InputRecording::FrameEvent& fe) {
    json j = {{"frame", fe.frame}};
    for (const TypeName& t : TYPE_NAMES)
        if (t.type == fe.event.type) j["type"] = t.name;
    if (IsPointer(fe.event.type)) {
        j["x"] = fe.event.position.x;
        j["y"] = fe.event.position.y;
        j["button"] = fe.event.button;
    } else {
        j["key"] = std::string(engine::EnumName(fe.event.key));
    }
    return j;
}

// A recording is outside input, checked as strictly as the command line it stands for: every
// setting must be there, of its kind and in the range the option accepts.
class Checker {
public:
    const std::string& problem() const { return m_problem; }

    // Comes before every in[key] below: on a const json, operator[] requires the key to exist.
    bool Has(const json& in, const char* key, const std::string& where) {
        if (in.contains(key)) return true;
        return Fail(where, "is missing");
    }
    bool Int(const json& in, const char* key, const std::string& where, long long min, long long max, int& out) {
        return Has(in, key, where) && Int(in[key], where, min, max, out);
    }
    // The value is compared in the type it was parsed as. Read as int64_t, 18446744073709551615
    // would turn into -1 and pass as a seed; as uint64_t it is above max and refused. 1.0 is a
    // float to the parser and refused too. The lower limit of an unsigned value is tested after
    // `whole` has shown that it fits int64_t. max must not be negative, and both limits must fit
    // an int.
    bool Int(const json& v, const std::string& where, long long min, long long max, int& out) {
        const bool whole = v.is_number_integer() &&
                           (v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(max)
                                                   : v.get<int64_t>() >= min && v.get<int64_t>() <= max);
        if (!whole || v.get<int64_t>() < min)
            return Fail(where, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                                   ", got " + Shown(v));
        out = static_cast<int>(v.get<int64_t>());
        return true;
    }
    bool Float(const json& in, const char* key, const std::string& where, double min, double max, float& out) {
        if (!Has(in, key, where)) return false;
        const json& v = in[key];
        // Tested as a double, before the narrowing to float, and as a negated "inside the range",
        // which a NaN would fail as well.
        if (!v.is_number() || !(v.get<double>() >= min && v.get<double>() <= max))
            return Fail(where, "expected a number from " + Number(min) + " to " + Number(max) + ", got " + Shown(v));
        out = v.get<float>();
        return true;
    }
    bool String(const json& in, const char* key, const std::string& where, std::string& out) {
        if (!Has(in, key, where)) return false;
        if (!in[key].is_string()) return Fail(where, "expected a string, got " + Shown(in[key]));
        out = in[key].get<std::string>();
        return true;
    }
    bool Fail(const std::string& where, const std::string& what) {
        if (m_problem.empty()) m_problem = where + ": " + what;
        return false;
    }

private:
    // Invalid UTF-8 is replaced, since a plain dump would throw on it. Text over 40 bytes is cut
    // to 37 and three dots.
    static std::string Shown(const json& v) {
        std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
        return s.size() > 40 ? s.substr(0, 37) + "..." : s;
    }
    static std::string Number(double d) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", d);
        return text;
    }
    std::string m_problem;
};

// On failure `out` may be half filled, so EndEvent stores it only on success. Frames may repeat
// but not go back: 5, 5, 7 passes, while 7, 5 is refused.
bool ReadEvent(Checker& c, const json& j, const std::string& where, int previousFrame,
               InputRecording::FrameEvent& out) {
    using namespace sim_limits;
    if (!j.is_object()) return c.Fail(where, "expected an event object");
    if (!c.Int(j, "frame", where + ": \"frame\"", 1, MAX_FRAMES, out.frame)) return false;
    if (out.frame < previousFrame) return c.Fail(where + ": \"frame\"", "frames must be in order");
    std::string type;
    if (!c.String(j, "type", where + ": \"type\"", type)) return false;
    bool known = false;
    for (const TypeName& t : TYPE_NAMES)
        if (type == t.name) {
            out.event.type = t.type;
            known = true;
        }
    if (!known) return c.Fail(where, "expected \"type\": one of down, move, up, key-down, key-up");
    if (IsPointer(out.event.type)) {
        // Pixels may lie off the screen (a drag that leaves it), but not absurdly far.
        constexpr double FAR = 1e6;
        if (!c.Float(j, "x", where + ": \"x\"", -FAR, FAR, out.event.position.x) ||
            !c.Float(j, "y", where + ": \"y\"", -FAR, FAR, out.event.position.y))
            return false;
        out.event.button = 0;
        // Optional: without "button" the event gets button 0, but one that is present has to be a
        // valid number.
        return !j.contains("button") ||
               c.Int(j, "button", where + ": \"button\"", 0, engine::Input::MAX_BUTTONS - 1, out.event.button);
    }
    std::string key;
    if (!c.String(j, "key", where + ": \"key\"", key)) return false;
    // With no name table for KeyCode, or no match in it, control falls through to the failure. An
    // empty text never matches, even if an entry has an empty name.
    if (const auto* names = engine::FindEnumNames(typeid(engine::KeyCode)))
        for (const engine::EnumEntry& e : *names)
            if (e.name == key && !key.empty()) {
                out.event.key = static_cast<engine::KeyCode>(e.value);
                return true;
            }
    return c.Fail(where + ": \"key\"", "expected a key name such as \"Space\"");
}

// Reads a recording as it is parsed, without a document of the whole file: the settings are kept
// as small values for the checks below, each event is checked and stored as soon as its object
// closes. A field a recording does not have is refused with its position. Memory: the file's text
// and the stored events, whatever the file holds.
class RecordingReader : public nlohmann::json_sax<json> {
public:
    std::vector<InputRecording::FrameEvent> events;
    json settings = json::object();
    bool hasEvents = false;
    std::string unknown;      // the first field that is not a recording's, as a JSON position
    std::string eventProblem; // the first bad event, reported once the settings are known good
    // For Load's checks of the settings. EndEvent uses a Checker of its own, so a bad event's
    // message cannot take the place of a setting's.
    Checker checker;

    bool null() override { return Value(nullptr); }
    bool boolean(bool v) override { return Value(v); }
    bool number_integer(number_integer_t v) override { return Value(v); }
    bool number_unsigned(number_unsigned_t v) override { return Value(v); }
    bool number_float(number_float_t v, const string_t&) override { return Value(v); }
    bool string(string_t& v) override { return Value(v); }
    bool binary(binary_t&) override { return false; }

    // m_depth counts only the levels a recording has; containers inside a setting or an event
    // field go on m_stack and leave it alone. In {"size": {"a": 1}} the root sets the depth to 1
    // and the inner object is opened on the stack. The stack is therefore asked first, here and in
    // the three callbacks that follow: while it holds something, no root or event can start or
    // end.
    bool start_object(std::size_t) override {
        if (!m_stack.empty()) return Open(json::object());
        if (m_depth == 0) {
            m_depth = 1;
            m_root = true;
            return true;
        }
        if (InEvents() && m_depth == 2) {
            ++m_depth;
            m_event = json::object();
            m_inEvent = true;
            return true;
        }
        return Open(json::object());
    }
    bool end_object() override {
        if (!m_stack.empty()) return Close();
        if (m_depth == 1) {
            m_depth = 0;
            return true;
        }
        if (m_inEvent && m_depth == 3) {
            --m_depth;
            m_inEvent = false;
            EndEvent();
            return true;
        }
        return Close();
    }
    bool start_array(std::size_t) override {
        if (!m_stack.empty()) return Open(json::array());
        if (m_depth == 0) return false;  // not an object: refused below
        // Only a list under "events" is taken here. Any other value of that field is stored as a
        // setting, which Load then refuses.
        if (m_depth == 1 && m_key == "events") {
            m_depth = 2;
            m_inEventList = true;
            hasEvents = true;
            return true;
        }
        return Open(json::array());
    }
    bool end_array() override {
        if (!m_stack.empty()) return Close();
        if (m_inEventList && m_depth == 2) {
            m_inEventList = false;
            m_depth = 1;
            return true;
        }
        return Close();
    }
    // Names are checked in the root object and in an event; those deeper down are only remembered
    // for Place. One m_pendingKey is enough, because a value follows its key before another key
    // can come.
    bool key(string_t& k) override {
        if (m_depth == 1 && m_stack.empty()) {
            static constexpr const char* FIELDS[] = {"format", "version", "scene", "level", "levelFile",
                                                     "seed",   "dt",      "size",  "frames", "events"};
            if (std::find_if(std::begin(FIELDS), std::end(FIELDS), [&k](const char* f) { return k == f; }) ==
                std::end(FIELDS))
                return Unknown("/" + Escaped(k));
            m_key = k;
            return true;
        }
        if (m_inEvent && m_depth == 3 && m_stack.empty()) {
            static constexpr const char* FIELDS[] = {"frame", "type", "x", "y", "button", "key"};
            if (std::find_if(std::begin(FIELDS), std::end(FIELDS), [&k](const char* f) { return k == f; }) ==
                std::end(FIELDS))
                return Unknown("/events/" + std::to_string(m_eventIndex) + "/" + Escaped(k));
            m_eventKey = k;
            return true;
        }
        if (!m_stack.empty() && m_stack.back()->is_object()) m_pendingKey = k;
        return true;
    }
    // Called for broken JSON, but not when a callback stops the parse by returning false;
    // `unknown` tells Load about that case.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        m_malformed = true;
        return false;
    }

    // m_root stays false when the text is valid JSON but its root is a list or a bare value.
    bool malformed() const { return m_malformed || !m_root; }

private:
    // A setting's value, or a value inside an event, is small: the checks quote it, nothing more.
    static constexpr size_t MAX_VALUE_NODES = 64;

    bool InEvents() const { return m_inEventList; }

    template <class V>
    bool Value(V&& v) {
        if (m_depth == 0) return false;  // a bare value is not a recording
        if (m_inEventList && m_depth == 2 && m_stack.empty()) {
            // An entry of the list that is not an object.
            NotAnEvent();
            // Bad entries are counted too, so an unknown field in a later event is still reported
            // at its true position, counted from 0.
            ++m_eventIndex;
            return true;
        }
        return Place(json(std::forward<V>(v)));
    }

    void NotAnEvent() {
        if (eventProblem.empty()) eventProblem = "event " + std::to_string(m_eventIndex) + ": expected an event object";
    }

    bool Open(json container) {
        // A list inside the event list is not an event; its contents are skipped.
        if (m_inEventList && m_depth == 2 && m_stack.empty()) NotAnEvent();
        if (!Place(std::move(container))) return false;
        json* placed = m_last;
        // The pointer stays valid while it is on the stack: the parent gets no further value until
        // this container has closed, so its elements cannot move.
        m_stack.push_back(placed);
        return true;
    }
    bool Close() {
        if (m_stack.empty()) return false;
        m_stack.pop_back();
        if (m_stack.empty() && m_inEventList && m_depth == 2) ++m_eventIndex;
        return true;
    }

    // Puts a value where the parse stands: into the open container, or as a setting or an event field.
    bool Place(json v) {
        // The count restarts at 1 for a value placed directly as a setting or event field. A
        // container therefore has room for 63 values inside it, at whatever depth; the 64th makes
        // the count 65 and stops the parse. This bounds nesting as well as memory.
        if (++m_nodes > MAX_VALUE_NODES && !m_stack.empty()) {
            const std::string where = m_inEvent ? "event " + std::to_string(m_eventIndex) : "\"" + m_key + "\"";
            return Unknown("", "a long list or object at " + where + " (expected a plain value)");
        }
        if (!m_stack.empty()) {
            json& into = *m_stack.back();
            if (into.is_array()) {
                into.push_back(std::move(v));
                m_last = &into.back();
            } else {
                m_last = &(into[m_pendingKey] = std::move(v));
            }
            return true;
        }
        m_nodes = 1;
        if (m_inEvent && m_depth == 3) {
            m_last = &(m_event[m_eventKey] = std::move(v));
            return true;
        }
        if (m_depth == 1) {
            m_last = &(settings[m_key] = std::move(v));
            return true;
        }
        // Something inside the event list that is no event (a list's contents): skipped.
        m_skipped = std::move(v);
        m_last = &m_skipped;
        return true;
    }

    // The first bad event ends the storing but not the parse. Later events are only counted, so a
    // syntax error, an unknown field or a bad setting further on is still found and reported ahead
    // of it.
    void EndEvent() {
        if (eventProblem.empty()) {
            InputRecording::FrameEvent fe;
            Checker c;
            if (ReadEvent(c, m_event, "event " + std::to_string(m_eventIndex), m_previousFrame, fe)) {
                m_previousFrame = fe.frame;
                events.push_back(fe);
            } else {
                eventProblem = c.problem();
            }
        }
        ++m_eventIndex;
        m_nodes = 0;
    }

    bool Unknown(const std::string& position, const std::string& message = "") {
        if (unknown.empty())
            unknown = message.empty() ? "has an unknown field at " + position +
                                            " (a recording holds only the fields it writes)"
                                      : "has " + message;
        return false;
    }
    static std::string Escaped(const std::string& key) {
        // A JSON position: "~" and "/" in a name are written ~0 and ~1; the rest as a string shows it.
        std::string out;
        for (char ch : key) {
            if (ch == '~') out += "~0";
            else if (ch == '/') out += "~1";
            else out += ch;
        }
        // dump writes control characters as escapes and adds quotes, which the next line takes
        // off. A field named a/b ends up as a~1b.
        std::string shown = json(out).dump(-1, ' ', false, json::error_handler_t::replace);
        shown = shown.substr(1, shown.size() - 2);
        return shown.size() > 40 ? shown.substr(0, 37) + "..." : shown;
    }

    int m_depth = 0;  // 1: in the root object; 2: in the event list; 3: in an event
    bool m_root = false, m_malformed = false, m_inEventList = false, m_inEvent = false;
    std::string m_key, m_eventKey, m_pendingKey;
    std::vector<json*> m_stack;  // containers open inside a setting or an event field
    json* m_last = nullptr;
    json m_event, m_skipped;
    size_t m_nodes = 0;
    size_t m_eventIndex = 0;
    int m_previousFrame = 1;
};

// Reads at most `limit` bytes of a regular file; "" or the reason it cannot.
std::string ReadFile(const std::string& path, size_t limit, std::string& text) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return "cannot be read (" + ec.message() + ")";
    if (std::filesystem::is_directory(status)) return "is a folder";
    if (!std::filesystem::is_regular_file(status)) return "is not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    // One byte more than allowed is asked for: a file of exactly `limit` bytes passes, and a
    // longer one shows itself by filling the extra byte.
    text.assign(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here. Only
    // badbit means a read error, and gcount gives the real length.
    if (in.bad()) return "cannot be read";
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > limit) return "is larger than " + std::to_string(limit >> 20) + " MiB";
    return "";
}

}  // namespace

bool InputRecording::Save(const std::string& path, std::string& error) const {
    json events = json::array();
    for (const FrameEvent& fe : this->events) events.push_back(EventJson(fe));
    // Pairs that begin with a string make this an object; {width, height} holds two numbers and so
    // becomes the list that Load expects.
    const json j = {{"format", FORMAT}, {"version", VERSION}, {"scene", scene},
                    {"level", level},   {"levelFile", levelFile}, {"seed", seed},
                    {"dt", dt},         {"size", {width, height}}, {"frames", frames},
                    {"events", events}};
    std::string text;
    try {
        text = j.dump(1) + "\n";
    } catch (const json::exception&) {
        // A path that is not UTF-8 cannot be stored faithfully, and a replay must find it again.
        error = "cannot write the recording " + path + ": the scene or level path is not UTF-8 text";
        return false;
    }
    if (!engine::AtomicFile::Write(path, text, error)) {
        error = "cannot write the recording " + path + ": " + error;
        return false;
    }
    return true;
}

// `out` stays as it was until the format and version are known good, and is then reset, so a later
// failure can leave it partly filled. Use it only when the result is true.
bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
    using namespace sim_limits;
    auto fail = [&](const std::string& what) {
        error = "the recording " + path + " " + what;
        return false;
    };
    std::string text;
    if (std::string why = ReadFile(path, MAX_FILE_BYTES, text); !why.empty()) return fail(why);
    RecordingReader reader;
    const bool parsed = json::sax_parse(text, &reader);
    // Swapping with an empty string gives the memory back, where clear() may keep the capacity.
    std::string().swap(text);  // the events are read: the text is not needed any more
    // A refused field also makes `parsed` false, so it has to be reported first or it would read
    // as bad JSON.
    if (!reader.unknown.empty()) return fail(reader.unknown);
    if (!parsed || reader.malformed()) return fail("is not a JSON object");
    const json& j = reader.settings;
    Checker& c = reader.checker;
    auto bad = [&] { return fail(c.problem()); };
    std::string format;
    if (!c.String(j, "format", "\"format\"", format)) return bad();
    if (format != FORMAT) return fail("is not an input recording (\"format\")");
    int version = 0;
    if (!c.Int(j, "version", "\"version\"", 0, INT_MAX, version)) return bad();
    if (version != VERSION)
        return fail("has version " + std::to_string(version) + "; this program reads version " +
                    std::to_string(VERSION));
    out = {};
    // The chain stops at the first failure, whose text bad() reports. "size" is only looked up
    // here, which makes j["size"] below valid; its shape is tested there.
    if (!c.String(j, "scene", "\"scene\"", out.scene) || !c.Int(j, "level", "\"level\"", 0, MAX_LEVEL, out.level) ||
        !c.String(j, "levelFile", "\"levelFile\"", out.levelFile) ||
        !c.Int(j, "seed", "\"seed\"", -2147483647, 2147483647, out.seed) ||
        !c.Float(j, "dt", "\"dt\"", MIN_DT, MAX_DT, out.dt) || !c.Has(j, "size", "\"size\"") ||
        !c.Int(j, "frames", "\"frames\"", 0, MAX_FRAMES, out.frames))
        return bad();
    const json& size = j["size"];
    if (!size.is_array() || size.size() != 2)
        return fail("\"size\": expected [width, height]");
    if (!c.Int(size[0], "\"size\"[0]", MIN_SIZE, MAX_SIZE, out.width) ||
        !c.Int(size[1], "\"size\"[1]", MIN_SIZE, MAX_SIZE, out.height))
        return bad();
    // A list under "events" never reaches the settings, so the name is found here only when its
    // value was of another kind.
    if (j.contains("events")) return fail("\"events\": expected a list of events");
    // A recording without "events" is accepted as a run with no input; the reset above left
    // out.events empty.
    if (!reader.hasEvents) return true;
    if (!reader.eventProblem.empty()) return fail(reader.eventProblem);
    out.events = std::move(reader.events);
    return true;
}
