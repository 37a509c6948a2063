/*
 * Turns an InputRecording into JSON text and back. Save builds one JSON object from the settings
 * and the event list and hands the text to an atomic write. Load goes the other way in steps that
 * depend on each other: a size-limited read, a parse that does not throw, the format and version,
 * the settings, then the events. One Checker goes through all the checks and keeps the first
 * problem, which Load puts behind the file's path in the error.
 */
#include "InputRecording.h"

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

// 64 MiB. ReadFile shifts the limit back by 20 bits for its message, so a limit that is not a
// whole number of MiB would be reported rounded down.
constexpr size_t MAX_FILE_BYTES = 64u << 20;

struct TypeName {
    Type type;
    const char* name;
};
// Read in both directions: EventJson looks up the name for a type, ReadEvent the type for a name.
// The names are part of the file format, so changing one makes existing recordings unreadable, and
// ReadEvent's error message repeats the list by hand.
constexpr TypeName TYPE_NAMES[] = {{Type::PointerDown, "down"},
                                   {Type::PointerMove, "move"},
                                   {Type::PointerUp, "up"},
                                   {Type::KeyDown, "key-down"},
                                   {Type::KeyUp, "key-up"}};

bool IsPointer(Type t) {
    return t == Type::PointerDown || t == Type::PointerMove || t == Type::PointerUp;
}

// The fields written depend on the type: x, y and button for pointer events, the key's name for
// the others. ReadEvent makes the same split through IsPointer, so the two have to change
// together.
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

    // The other checks call this before they index: operator[] on a const JSON object requires
    // that the key exists.
    bool Has(const json& in, const char* key, const std::string& where) {
        if (in.contains(key)) return true;
        return Fail(where, "is missing");
    }
    bool Int(const json& in, const char* key, const std::string& where, long long min, long long max, int& out) {
        return Has(in, key, where) && Int(in[key], where, min, max, out);
    }
    // Non-negative numbers are parsed as unsigned, so their upper bound is compared as unsigned.
    // Read as signed, 18446744073709551615 would become -1 and pass for a seed. The second test
    // then applies the lower bound to unsigned values too, such as frame 0 where 1 is the minimum.
    // A value written as 5.0 is a float and is refused. Callers must keep min and max within int,
    // or the cast below would lose bits.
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
        // Whole numbers are accepted here as well, so both 270 and 212.5 will do for a coordinate.
        // The range is checked as double, before the value is narrowed to float.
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
    // Keeps only the first problem and returns false whatever happens, so a caller can return the
    // result directly and a later failure cannot hide the cause.
    bool Fail(const std::string& where, const std::string& what) {
        if (m_problem.empty()) m_problem = where + ": " + what;
        return false;
    }

private:
    // Quotes the offending value in at most 40 bytes: 41 or more are cut to 37 plus the dots. The
    // replace handler keeps dump from throwing on text that is not UTF-8.
    static std::string Shown(const json& v) {
        std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
        return s.size() > 40 ? s.substr(0, 37) + "..." : s;
    }
    // %g keeps the bounds short: 1000000 comes out as 1e+06, where std::to_string would add six
    // decimals.
    static std::string Number(double d) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", d);
        return text;
    }
    std::string m_problem;
};

bool ReadEvent(Checker& c, const json& j, const std::string& where, int previousFrame,
               InputRecording::FrameEvent& out) {
    using namespace sim_limits;
    if (!j.is_object()) return c.Fail(where, "expected an event object");
    if (!c.Int(j, "frame", where + ": \"frame\"", 1, MAX_FRAMES, out.frame)) return false;
    // Equal frames pass, since several events may fall in one frame; only a step back is refused.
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
        // The button may be left out and is then 0; if it is there, it has to be a valid index.
        out.event.button = 0;
        return !j.contains("button") ||
               c.Int(j, "button", where + ": \"button\"", 0, engine::Input::MAX_BUTTONS - 1, out.event.button);
    }
    std::string key;
    if (!c.String(j, "key", where + ": \"key\"", key)) return false;
    // Names must match exactly. An empty key is refused even if an entry has an empty name, and
    // with no name table for KeyCode the search falls through to the failure below.
    if (const auto* names = engine::FindEnumNames(typeid(engine::KeyCode)))
        for (const engine::EnumEntry& e : *names)
            if (e.name == key && !key.empty()) {
                out.event.key = static_cast<engine::KeyCode>(e.value);
                return true;
            }
    return c.Fail(where + ": \"key\"", "expected a key name such as \"Space\"");
}

// Reads at most `limit` bytes of a regular file; "" or the reason it cannot.
std::string ReadFile(const std::string& path, size_t limit, std::string& text) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) return "cannot be read (" + ec.message() + ")";
    if (std::filesystem::is_directory(status)) return "is a folder";
    // The kind is checked before opening, because opening a named pipe, for example, can block
    // until something writes to it.
    if (!std::filesystem::is_regular_file(status)) return "is not a regular file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    // One byte more than the limit is asked for: a file of exactly the limit passes, while a
    // larger one fills the extra byte and is caught below without reading the rest.
    text.assign(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets eofbit and failbit, which is normal here; only badbit means a
    // real read error. gcount then tells how much of the buffer is file content.
    if (in.bad()) return "cannot be read";
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > limit) return "is larger than " + std::to_string(limit >> 20) + " MiB";
    return "";
}

}  // namespace

bool InputRecording::Save(const std::string& path, std::string& error) const {
    // Starts as an explicit array so that a run without input is stored as [] and not as null,
    // which Load would refuse as not being a list.
    json events = json::array();
    for (const FrameEvent& fe : this->events) events.push_back(EventJson(fe));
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
    // The writer puts its own reason into error, and the line below wraps that reason with the
    // path.
    if (!engine::AtomicFile::Write(path, text, error)) {
        error = "cannot write the recording " + path + ": " + error;
        return false;
    }
    return true;
}

// Until the version has been accepted, out is left as it was. After that it is reset and filled
// step by step, so when this returns false it may hold half a recording and must not be used.
bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
    using namespace sim_limits;
    auto fail = [&](const std::string& what) {
        error = "the recording " + path + " " + what;
        return false;
    };
    std::string text;
    if (std::string why = ReadFile(path, MAX_FILE_BYTES, text); !why.empty()) return fail(why);
    // With exceptions switched off, bad syntax gives a discarded value, which the next line turns
    // into an ordinary error.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("is not a JSON object");
    Checker c;
    auto bad = [&] { return fail(c.problem()); };
    std::string format;
    // Format and version come before the settings, so a foreign file or another version is named
    // as such instead of failing on some missing setting.
    if (!c.String(j, "format", "\"format\"", format)) return bad();
    if (format != FORMAT) return fail("is not an input recording (\"format\")");
    int version = 0;
    if (!c.Int(j, "version", "\"version\"", 0, INT_MAX, version)) return bad();
    if (version != VERSION)
        return fail("has version " + std::to_string(version) + "; this program reads version " +
                    std::to_string(VERSION));
    out = {};
    // The chain stops at the first failure. Level 0 is allowed here, though --level starts at 1,
    // because a run may have loaded no level. The presence check for "size" is what makes indexing
    // it below valid.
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
    // A file without "events" is a valid recording of a run with no input.
    if (!j.contains("events")) return true;
    const json& events = j["events"];
    if (!events.is_array()) return fail("\"events\": expected a list of events");
    // Starts at the lowest frame allowed, so the order check cannot reject the first event. With
    // frames 31, 31, 30 the third is refused and reported as "event 2", counting from 0.
    int previous = 1;
    for (size_t i = 0; i < events.size(); ++i) {
        FrameEvent fe;
        if (!ReadEvent(c, events[i], "event " + std::to_string(i), previous, fe)) return bad();
        previous = fe.frame;
        out.events.push_back(fe);
    }
    return true;
}
