/*
 * Translates a level's compact JSON description into the tree of scene objects it stands for, and
 * records for the objects it places directly which part of the description they came from. One
 * Translator works per file: Run reads the length, theme and defaults first, then the plateaus,
 * because the height of whatever is placed later is looked up in them. After that it writes the
 * markers, racers and look as root objects, gathers ground, features and finale under a separate
 * "Course" object, and ends with the scenery. Problems are reported through the shared
 * ReadContext, whose Enter scopes tell where in the file they lie, and reading goes on where it
 * can so that one pass reports several. A static initializer at the end registers Translate with
 * the asset database.
 */
#include "game/race/CourseForm.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/FieldCodec.h"
#include "game/race/LevelLayout.h"

using nlohmann::json;

namespace course_form {
namespace {

constexpr float PI = 3.14159265f;
constexpr float COURSE_WIDTH = 8;       // m across, both lanes and the edges beside them
constexpr float MAX_LENGTH = 2000;      // m from the start to the end markers
// Limits entries, not objects: a coin row of MAX_COUNT is one entry, so 400 entries can still make
// 8000 coins.
constexpr size_t MAX_FEATURES = 400;
constexpr int MAX_COUNT = 20;           // coins, bombs, crates or walls of one row
constexpr float MAX_RAMP_DEGREES = 45;  // racers run up 70 degrees; this leaves a margin
// Measured across the plank. AddGround lowers each plank's centre by half of this, so a change
// here leaves the surface racers run on where it was.
constexpr float RAMP_THICKNESS = 0.2f;
constexpr float GROUND_BEFORE = 10;     // m of course behind the start
constexpr float GROUND_AFTER = 40;      // m past the end markers: the finale and its run-out
constexpr float FINISH_ARCH_AT = 15;    // m past the end, over the finale's Finish line
constexpr float TARGET_TURN_SPEED = 45;  // degrees per second of a gate's turning targets
// ReadFeature samples the course over this distance before a gate, so a larger value also forces
// gates further from ramps.
constexpr float GATE_RUN_UP = 17;       // m before a gate where the rival starts shooting at it

// Coins stand on a racer's lane or between them; props between the lanes or beside them, never
// on a lane (a bomb or a wall there holds a racer for good).
struct LaneName {
    const char* name;
    float x;
    // Lane offers and accepts a name only when the flag for the asked use is set. "middle" has
    // both, so coins and props may share it.
    bool forCoins, forProps;
};
constexpr LaneName LANES[] = {
    {"player", PLAYER_X, true, false},       {"rival", RIVAL_X, true, false},       {"middle", 0, true, true},
    {"player edge", -EDGE_X, false, true}, {"rival edge", EDGE_X, false, true},
};

// The rival's aim, by tier: seconds before its first shot at a gate, seconds between shots, and
// how far (m) its shots land off a target's centre at most.
struct AimTier {
    const char* name;
    float beginMin, beginMax, intervalMin, intervalMax, offsetMax;
};
constexpr AimTier AIMS[] = {
    {"wild", 1.6f, 2.6f, 1.1f, 1.7f, 0.7f},   {"casual", 1.2f, 2.2f, 0.9f, 1.5f, 0.6f},
    {"steady", 0.8f, 1.5f, 0.6f, 1.1f, 0.45f}, {"sharp", 0.6f, 1.1f, 0.5f, 0.9f, 0.35f},
    {"deadly", 0.4f, 0.8f, 0.4f, 0.7f, 0.25f},
};

// Used to find an entry's kind, to check the keys of "defaults" and to list the choices in
// messages. Each name needs its own branch in ReadFeature, since a kind without one would pass
// through without making anything or reporting it.
const char* const KINDS[] = {"coins", "gate", "bomb", "wall", "crate", "mud", "jumpPad", "plateau"};

// Streams print six significant digits and drop trailing zeros, so a message says "150 m" where
// std::to_string would give "150.000000 m".
std::string Str(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

std::string List(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + ("\"" + names[i] + "\"");
    return s;
}

json Vec(float x, float y, float z) {
    return json::array({x, y, z});
}

// The trigger flag is written only when set; a solid collider simply has no "isTrigger" member.
json Box(const json& size, bool trigger) {
    json c = {{"type", "BoxCollider"}, {"size", size}};
    if (trigger) c["isTrigger"] = true;
    return c;
}

// Makes a child that only draws. The scale sits on this child and not on its parent, so the
// parent's collider size and the offsets of its other children stay in metres. The MeshRenderer is
// the first component, and the coin code relies on that position.
json Visual(const json& scale, const std::string& material, const char* mesh = "cube") {
    return {{"name", "Visual"},
            {"scale", scale},
            {"components",
             json::array({{{"type", "MeshRenderer"}, {"mesh", {{"mesh", mesh}}}, {"material", {{"asset", material}}}}})}};
}

// A ramp up, a flat top and an equal ramp down, all measured along z. With begin 30, rampLength 4
// and flatLength 10, the top starts at 34, the flat ends at 44 and the ramp down ends at 48.
struct Plateau {
    float begin, rampLength, flatLength, height;
    size_t index;  // of its entry in "course"
    float top() const { return begin + rampLength; }
    float flatEnd() const { return begin + rampLength + flatLength; }
    float end() const { return flatEnd() + rampLength; }
};

// The initial values stand for whatever the theme file leaves out. An empty scenery list means
// that no props are scattered.
struct Theme {
    std::string ground = "materials/ground.json", lane = "materials/lane.json",
                field = "materials/scenery_field.json", mud = "materials/mud.json", mudWet = "materials/mud_wet.json",
                edge = "templates/scenery/rail_segment.json", arch = "templates/scenery/finish_arch.json";
    std::vector<std::string> scenery;
    json look = json::object();
};

// Holds the state of one translation: the plateaus read so far, the unfinished course object and
// the running numbers used in names. It is meant for a single Run, because neither the plateaus
// nor the counters are reset.
class Translator {
public:
    Translator(const json& file, json& out, engine::AssetDatabase::Origins& origins, engine::ReadContext& ctx)
        : m_file(file), m_out(out), m_origins(origins), m_ctx(ctx) {}

    // Returns false as soon as something is wrong that later steps build on, and otherwise goes on
    // to collect reports and decides at the end. Until the plateaus have been read `out` is
    // untouched; after that it may hold a partly built tree even when the result is false.
    bool Run() {
        CheckKeys(m_file, {"name", "theme", "length", "finale", "rival", "defaults", "course"}, "level");
        std::string name = "Course";
        if (Has(m_file, "name")) {
            auto s = m_ctx.Enter("name");
            if (!m_file["name"].is_string() || m_file["name"].get<std::string>().empty())
                m_ctx.Expected(m_file["name"], "the level's name");
            else
                name = m_file["name"].get<std::string>();
        }
        // The length has no fallback because the end markers, ground, rails, finale and the
        // allowed range of "at" all derive from it.
        if (!Has(m_file, "length")) {
            m_ctx.Fail("no \"length\": the metres from the start to the end markers (e.g. \"length\": 150)");
            return false;
        }
        {
            auto s = m_ctx.Enter("length");
            m_length = Number(m_file["length"], 20, MAX_LENGTH, "metres from the start to the end markers");
        }
        ReadTheme();
        ReadDefaults();
        // Number returns its minimum after a report, so a bad length would continue here as 20 m
        // and give misleading complaints about plateaus and features. Stopping now keeps the real
        // cause visible.
        if (m_ctx.failed()) return false;
        const json* course = Find(m_file, "course");
        size_t count = 0;
        {
            // The scope is closed again after the plateaus and reopened for the other features, so
            // reports from the steps between them are not placed under "course".
            auto s = m_ctx.Enter("course");
            if (!m_ctx.ExpectArray(*course, count, "a list of features along the course")) return false;
            if (count > MAX_FEATURES) {
                m_ctx.Fail("more than " + std::to_string(MAX_FEATURES) + " features (" + std::to_string(count) + ")");
                return false;
            }
            // Plateaus first: the height of every other feature depends on them.
            for (size_t i = 0; i < count; ++i)
                if ((*course)[i].is_object() && (*course)[i].contains("plateau")) ReadPlateau((*course)[i], i);
        }
        // Heights are wrong if a plateau was rejected, so features are not checked against an
        // incomplete list.
        if (m_ctx.failed()) return false;

        m_out = {{"name", name}, {"children", json::array()}};
        AddRoot({{"name", LevelLayout::BEGIN_PLAYER}, {"position", Vec(PLAYER_X, 0, 0)}}, "/");
        AddRoot({{"name", LevelLayout::END_PLAYER}, {"position", Vec(PLAYER_X, Height(m_length), m_length)}},
                "/length");
        AddRoot({{"name", LevelLayout::BEGIN_AI}, {"position", Vec(RIVAL_X, 0, 0)}}, "/");
        AddRoot({{"name", LevelLayout::END_AI}, {"position", Vec(RIVAL_X, Height(m_length), m_length)}}, "/length");
        AddRoot({{"instance", "templates/racer_player.json"}, {"name", "Player"}, {"position", Vec(PLAYER_X, 0, 0)}},
                "/");
        ReadRival();
        AddLook();

        m_course = {{"name", "Course"}, {"children", json::array()}};
        // The course object is appended only once it is complete, but its children need their
        // origins while it is being filled, so its future index is fixed here. Seven roots precede
        // it (four markers, two racers, the look), which gives "/children/7". Adding another root
        // before the course is pushed would make this pointer, and all those built on it, name the
        // wrong object.
        m_coursePointer = "/children/" + std::to_string(m_out["children"].size());
        m_origins[m_coursePointer] = "/course";
        AddGround();
        {
            auto s = m_ctx.Enter("course");
            for (size_t i = 0; i < count; ++i) {
                auto e = m_ctx.Enter(i);
                ReadFeature((*course)[i], i);
            }
        }
        AddFinale();
        m_out["children"].push_back(std::move(m_course));
        AddScenery();
        return !m_ctx.failed();
    }

private:
    // --- reading -------------------------------------------------------------------------------

    static bool Has(const json& o, const char* key) { return o.is_object() && o.contains(key); }
    // Never returns a null pointer: a missing member yields a shared JSON null, which lets the
    // caller pass the result straight to a type check.
    static const json* Find(const json& o, const char* key) {
        static const json none;
        if (!o.is_object()) return &none;
        auto it = o.find(key);
        return it == o.end() ? &none : &*it;
    }

    // Reports every unknown key, each at its own place, instead of stopping at the first. A value
    // that is not an object is passed over silently because its type is checked elsewhere.
    void CheckKeys(const json& o, const std::vector<std::string>& known, const std::string& what) {
        if (!o.is_object()) return;
        for (auto& [key, value] : o.items())
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                auto s = m_ctx.Enter(key);
                m_ctx.Fail("\"" + key + "\" is not a member of a " + what + " (members: " + List(known) + ")");
            }
    }

    // The type test comes first because get<double> throws on a value that is not a number. After
    // a report the minimum is returned, so callers always go on with a finite value inside the
    // range.
    float Number(const json& v, float min, float max, const std::string& what) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min || v.get<double>() > max) {
            m_ctx.Expected(v, what + ", from " + Str(min) + " to " + Str(max));
            return min;
        }
        return static_cast<float>(v.get<double>());
    }
    // The fallback is returned as it is, without a range check, so it has to lie within min and
    // max already.
    float Option(const json& o, const char* key, float fallback, float min, float max, const std::string& what) {
        if (!Has(o, key)) return fallback;
        auto s = m_ctx.Enter(key);
        return Number(o[key], min, max, what);
    }
    // A fraction is accepted and rounded to the nearest whole number, halves upwards: 2.4 gives 2
    // and 2.5 gives 3. The range check comes first, so the result stays within 1 and MAX_COUNT.
    int Count(const json& o) {
        return static_cast<int>(std::lround(Option(o, "count", 1, 1, MAX_COUNT, "how many in the row")));
    }

    // Returns an empty string after reporting a bad value. No list of choices contains an empty
    // name, so callers can test for it or let it match nothing and keep their default.
    std::string Choice(const json& v, const std::vector<std::string>& names, const std::string& what) {
        if (v.is_string() && std::find(names.begin(), names.end(), v.get<std::string>()) != names.end())
            return v.get<std::string>();
        m_ctx.Expected(v, what + ": one of " + List(names));
        return "";
    }

    // A lane by name: its x, or NaN (reported) when the name is not one.
    float Lane(const json& v, bool coins) {
        // The same flag filters the names offered here and the lookup below, so a name that is
        // valid only for the other use is rejected: "player" works for coins but gives NaN for a
        // bomb.
        std::vector<std::string> names;
        for (const LaneName& l : LANES)
            if (coins ? l.forCoins : l.forProps) names.push_back(l.name);
        const std::string n = Choice(v, names, coins ? "the lane of the coins" : "where the prop stands");
        for (const LaneName& l : LANES)
            if (n == l.name && (coins ? l.forCoins : l.forProps)) return l.x;
        return std::nanf("");
    }

    void ReadTheme() {
        std::string name = "meadow";
        if (Has(m_file, "theme")) {
            auto s = m_ctx.Enter("theme");
            // The name becomes part of a path, so it must pass the content path check and contain
            // no slash. "meadow" leads to themes/meadow.json, while "a/b" is refused.
            if (!m_file["theme"].is_string() || engine::AssetDatabase::CheckPath(m_file["theme"].get<std::string>()) != "" ||
                m_file["theme"].get<std::string>().find('/') != std::string::npos) {
                m_ctx.Expected(m_file["theme"], "the name of a theme in themes/ (e.g. \"meadow\")");
                return;
            }
            name = m_file["theme"].get<std::string>();
        }
        // Entered even when the level names no theme, so that trouble with the default one is also
        // reported under "theme".
        auto s = m_ctx.Enter("theme");
        const std::string path = "themes/" + name + ".json";
        std::string text, whyNot;
        if (!engine::AssetDatabase::Get().ReadText(path, text, whyNot)) {
            m_ctx.Fail("no theme \"" + name + "\": " + whyNot);
            return;
        }
        // With exceptions turned off, malformed text gives a discarded value instead of throwing.
        // That value is not an object, so the check below reports it.
        const json t = json::parse(text, nullptr, false);
        // The report is placed at the level's "theme" member, so the message itself has to name
        // the theme file and the member in it.
        auto fail = [&](const std::string& member, const std::string& what) {
            m_ctx.Fail(path + ": \"" + member + "\": expected " + what);
        };
        if (!t.is_object()) {
            m_ctx.Fail(path + ": expected one JSON object");
            return;
        }
        for (auto [member, field] : {std::pair{"ground", &m_theme.ground}, {"lane", &m_theme.lane},
                                     {"field", &m_theme.field}, {"mud", &m_theme.mud}, {"mudWet", &m_theme.mudWet}, {"edge", &m_theme.edge},
                                     {"arch", &m_theme.arch}}) {
            // A member that is left out keeps the default from Theme. A bad one is reported and
            // the loop goes on, so all wrong paths show up together.
            if (!t.contains(member)) continue;
            if (!t[member].is_string() || !engine::AssetDatabase::CheckPath(t[member].get<std::string>()).empty())
                fail(member, "a content path");
            else
                *field = t[member].get<std::string>();
        }
        if (t.contains("scenery")) {
            if (!t["scenery"].is_array() || t["scenery"].size() > 16) fail("scenery", "a list of up to 16 templates");
            else
                for (const json& p : t["scenery"]) {
                    if (!p.is_string() || !engine::AssetDatabase::CheckPath(p.get<std::string>()).empty())
                        fail("scenery", "a list of template paths");
                    else
                        m_theme.scenery.push_back(p.get<std::string>());
                }
        }
        if (t.contains("look")) {
            if (!t["look"].is_object()) fail("look", "the fields of a CourseLook");
            else m_theme.look = t["look"];
        }
    }

    // Shared values of a level's features: {"mud": {"slowTo": 3}, "coins": {"every": 2}, ...}.
    void ReadDefaults() {
        if (!Has(m_file, "defaults")) return;
        auto s = m_ctx.Enter("defaults");
        const json& d = m_file["defaults"];
        if (!d.is_object()) {
            m_ctx.Expected(d, "an object of feature defaults, e.g. {\"mud\": {\"slowTo\": 3}}");
            return;
        }
        // Only the kinds are checked here. The fields inside, such as those of "mud", are checked
        // once WithDefaults has merged them into a feature, so a misspelt one is reported at that
        // feature.
        CheckKeys(d, {std::begin(KINDS), std::end(KINDS)}, "defaults object");
        for (auto& [kind, values] : d.items()) {
            auto k = m_ctx.Enter(kind);
            if (!values.is_object()) m_ctx.Expected(values, "an object of that feature's fields");
        }
        // Stays null when the level has no defaults, which WithDefaults treats as an empty set.
        m_defaults = d;
    }
    // The feature's own fields over the level's defaults for its kind.
    json WithDefaults(const json& feature, const char* kind) const {
        // Works on a copy, so features do not affect one another. With defaults {"slowTo": 3,
        // "brake": 20} for mud, the entry {"at": 50, "mud": 8, "brake": 60} ends up with slowTo 3
        // and brake 60.
        json merged = m_defaults.is_object() && m_defaults.contains(kind) ? m_defaults[kind] : json::object();
        for (auto& [key, value] : feature.items()) merged[key] = value;
        return merged;
    }

    void ReadRival() {
        // These values, with the "casual" tier, make the rival of a level that says nothing about
        // it. They are also the fallbacks for single members, so {"stun": 5} changes the stun
        // alone.
        float speed = 1.0f, stun = 3.0f;
        const AimTier* aim = &AIMS[1];
        if (Has(m_file, "rival")) {
            auto s = m_ctx.Enter("rival");
            const json& r = m_file["rival"];
            if (!r.is_object()) {
                m_ctx.Expected(r, "{\"speed\": ..., \"stun\": ..., \"aim\": ...}");
            } else {
                CheckKeys(r, {"speed", "stun", "aim"}, "rival");
                speed = Option(r, "speed", speed, 0.5f, 2, "the rival's running speed relative to the player's");
                stun = Option(r, "stun", stun, 0, 10, "seconds the rival stands after a shot lands next to it");
                if (r.contains("aim")) {
                    auto a = m_ctx.Enter("aim");
                    std::vector<std::string> names;
                    for (const AimTier& t : AIMS) names.push_back(t.name);
                    const std::string n = Choice(r["aim"], names, "the rival's aim");
                    // The empty name from a rejected choice matches no tier, so the pointer keeps
                    // its default and is never null.
                    for (const AimTier& t : AIMS)
                        if (n == t.name) aim = &t;
                }
            }
        }
        // The file gives a ratio to the player's speed, while the Character component takes metres
        // per second without the drive's own share, so that share is subtracted. The lower bound
        // keeps the result positive for a slow rival.
        const float maxMoveSpeed = std::max(0.1f, speed * PLAYER_RUN_SPEED - DRIVE_STEP_SPEED);
        json opponent = {
            {"instance", "templates/racer_opponent.json"},
            {"name", "Opponent"},
            {"position", Vec(RIVAL_X, 0, 0)},
            {"override",
             json::array({{{"path", ""}, {"component", "Character"}, {"maxMoveSpeed", maxMoveSpeed},
                           {"disableMoveTimeOnEnemyShot", stun}},
                          {{"path", ""},
                           {"component", "CharacterAI"},
                           {"randomBeginDelayMin", aim->beginMin},
                           {"randomBeginDelayMax", aim->beginMax},
                           {"randomMaxAimOffset", aim->offsetMax},
                           {"shotIntervalRandomMin", aim->intervalMin},
                           {"shotIntervalRandomMax", aim->intervalMax}}})}};
        AddRoot(std::move(opponent), Has(m_file, "rival") ? "/rival" : "/");
    }

    // Adds a plateau to m_plateaus only if it fits the course and clears those already accepted.
    // Each early return leaves it out of the list, so Height and OnRamp never see a half-filled
    // one.
    void ReadPlateau(const json& f, size_t index) {
        auto e = m_ctx.Enter(index);
        const json& p = f["plateau"];
        auto s = m_ctx.Enter("plateau");
        if (!p.is_object()) {
            m_ctx.Expected(p, "{\"height\": m, \"length\": m of flat top, \"ramp\": m of each ramp}");
            return;
        }
        CheckKeys(p, {"height", "length", "ramp"}, "plateau");
        Plateau pl{};
        pl.height = Option(p, "height", 1, 0.2f, 4, "metres above the course");
        pl.flatLength = Option(p, "length", 10, 2, MAX_LENGTH, "metres of flat top");
        pl.rampLength = Option(p, "ramp", 4, 1, 40, "metres along the course of each ramp");
        {
            auto s2 = m_ctx.Enter("ramp");  // (the position of the slope's complaint)
            // The small tolerance lets a ramp exactly as long as it is high pass despite rounding.
            // Height 2 with ramp 2 is 45 degrees and is accepted; height 3 with ramp 2 is about 56
            // degrees and is refused.
            if (std::atan2(pl.height, pl.rampLength) * 180 / PI > MAX_RAMP_DEGREES + 1e-3f)
                m_ctx.Fail("a ramp of " + Str(pl.rampLength) + " m up " + Str(pl.height) + " m is steeper than " +
                           Str(MAX_RAMP_DEGREES) + " degrees (make \"ramp\" at least as long as \"height\")");
        }
        float at = 0;
        if (!f.contains("at")) {
            m_ctx.Fail("no \"at\": where along the course (m from the start) the plateau's first ramp begins");
            return;
        }
        at = f["at"].is_number() ? static_cast<float>(f["at"].get<double>()) : -1;
        if (!(at >= 0) || !std::isfinite(at)) return;  // the feature itself reports a bad "at"
        pl.begin = at;
        pl.index = index;
        // Ending exactly at the markers is allowed, since the ramp has come down to 0 there. The
        // end markers and the finale therefore stand at course level.
        if (pl.end() > m_length) {
            m_ctx.Fail("the plateau from " + Str(pl.begin) + " m to " + Str(pl.end()) +
                       " m runs past the end markers at " + Str(m_length) + " m: the course ends on the flat");
            return;
        }
        // Strict comparisons let plateaus touch: one ending at 48 m and another beginning at 48 m
        // are both accepted. Since accepted plateaus never overlap, at most one can decide the
        // height at a given z.
        for (const Plateau& other : m_plateaus)
            if (pl.begin < other.end() && other.begin < pl.end()) {
                m_ctx.Fail("the plateau from " + Str(pl.begin) + " m to " + Str(pl.end()) +
                           " m overlaps the one of /course/" + std::to_string(other.index) + " (" + Str(other.begin) +
                           " m to " + Str(other.end()) + " m)");
                return;
            }
        m_plateaus.push_back(pl);
    }

    // --- making --------------------------------------------------------------------------------

    void AddRoot(json object, const std::string& origin) {
        // The origin must be recorded before the push, while the list's size is still the index
        // the new object is about to get.
        m_origins["/children/" + std::to_string(m_out["children"].size())] = origin;
        m_out["children"].push_back(std::move(object));
    }
    void AddCourse(json object, const std::string& origin) {
        // As with root objects, the index is read before the push. m_coursePointer must be set by
        // then, or the origin would be filed under a path that does not exist.
        m_origins[m_coursePointer + "/children/" + std::to_string(m_course["children"].size())] = origin;
        m_course["children"].push_back(std::move(object));
    }

    // The height of the course's top at z.
    float Height(float z) const {
        // Rises linearly on the first ramp, stays level on top and falls on the second. For the 1
        // m plateau from 30 m with 4 m ramps and a 10 m top, 32 m gives 0.5, 40 m gives 1 and 46 m
        // gives 0.5. Outside every plateau the course lies at 0.
        for (const Plateau& p : m_plateaus) {
            if (z <= p.begin || z >= p.end()) continue;
            if (z < p.top()) return p.height * (z - p.begin) / p.rampLength;
            if (z <= p.flatEnd()) return p.height;
            return p.height * (p.end() - z) / p.rampLength;
        }
        return 0;
    }
    // The joints do not count as ramp: with ramps from 30 to 34 and 44 to 48, the points 30, 34,
    // 44 and 48 are flat and may carry a prop or a gate.
    bool OnRamp(float z) const {
        for (const Plateau& p : m_plateaus)
            if ((z > p.begin && z < p.top()) || (z > p.flatEnd() && z < p.end())) return true;
        return false;
    }

    json GroundPiece(const std::string& name, json position, json size, float pitch = 0) {
        // The collider and the drawn cube get the same size, so what racers stand on matches what
        // is seen. A pitch turns the whole object and so keeps the two together.
        json o = {{"name", name}, {"layer", "Ground"}, {"position", std::move(position)},
                  {"components", json::array({Box(size, false)})}, {"children", json::array({Visual(size, m_theme.ground)})}};
        if (pitch != 0) o["rotation"] = Vec(pitch, 0, 0);
        return o;
    }

    void AddGround() {
        // A 150 m course gets ground from -10 to 190, which is 200 m long and centred at 90. The
        // slab is 1 m thick and centred at -0.5, so its top lies at exactly 0, the level Height
        // counts from.
        const float from = -GROUND_BEFORE, to = m_length + GROUND_AFTER, mid = (from + to) / 2, len = to - from;
        AddCourse(GroundPiece("Ground", Vec(0, -0.5f, mid), Vec(COURSE_WIDTH, 1, len)), "/length");
        AddCourse({{"name", "Lane Line"},
                   {"position", Vec(0, 0.005f, mid)},
                   {"children", json::array({Visual(Vec(0.15f, 0.01f, len), m_theme.lane)})}},
                  "/length");
        int n = 0;
        for (const Plateau& p : m_plateaus) {
            ++n;
            const std::string origin = "/course/" + std::to_string(p.index);
            // For height 1 and ramp 4 the angle is about 14 degrees and the plank about 4.12 m
            // long. Its centre lies about 0.40 m up and 0.024 m beyond the ramp's middle, as the
            // plank's up direction leans back towards the start. On the ramp down the lean is the
            // other way, so the z correction and the pitch change sign.
            const float a = std::atan2(p.height, p.rampLength), deg = a * 180 / PI;
            const float plank = std::sqrt(p.height * p.height + p.rampLength * p.rampLength), t = RAMP_THICKNESS;
            // A plank whose top runs from the course at one end to the plateau's top at the other:
            // the top's middle less half the thickness along the plank's up direction.
            AddCourse(GroundPiece("Ramp Up " + std::to_string(n),
                                  Vec(0, p.height / 2 - t / 2 * std::cos(a), p.begin + p.rampLength / 2 + t / 2 * std::sin(a)),
                                  Vec(COURSE_WIDTH, t, plank), -deg),
                      origin);
            // The block stands on the ground and fills the whole height, so its centre is at half
            // the height and its top meets both planks.
            AddCourse(GroundPiece("Plateau " + std::to_string(n),
                                  Vec(0, p.height / 2, (p.top() + p.flatEnd()) / 2), Vec(COURSE_WIDTH, p.height, p.flatLength)),
                      origin);
            AddCourse(GroundPiece("Ramp Down " + std::to_string(n),
                                  Vec(0, p.height / 2 - t / 2 * std::cos(a), p.flatEnd() + p.rampLength / 2 - t / 2 * std::sin(a)),
                                  Vec(COURSE_WIDTH, t, plank), deg),
                      origin);
        }
    }

    template <class F>
    auto InKind(const std::string& kind, F read) {
        // Keeps the kind's scope open only while its value is read. The other fields of a feature
        // are its siblings, so their reports must not be placed under the kind.
        auto s = m_ctx.Enter(kind);
        return read();
    }

    // Turns one entry into course objects that all share the entry's origin. Fields come from the
    // entry merged with the level's defaults, but the kind's own value is always taken from the
    // entry itself.
    void ReadFeature(const json& f, size_t index) {
        const std::string origin = "/course/" + std::to_string(index);
        if (!f.is_object()) {
            m_ctx.Expected(f, "a feature: {\"at\": metres, \"<kind>\": ...}");
            return;
        }
        std::vector<std::string> kinds;
        for (const char* k : KINDS)
            if (f.contains(k)) kinds.push_back(k);
        // An entry with no known kind and one with two, such as coins and mud together, are both
        // refused, because "at" and "count" could not be assigned to a single feature.
        if (kinds.size() != 1) {
            m_ctx.Fail(kinds.empty() ? "a feature names its kind: one of " + List({std::begin(KINDS), std::end(KINDS)})
                                     : "one feature per entry, got " + List(kinds));
            return;
        }
        const std::string kind = kinds[0];
        if (!f.contains("at")) {
            m_ctx.Fail("no \"at\": where along the course (m from the start) the " + kind + " stands");
            return;
        }
        float at = 0;
        {
            auto s = m_ctx.Enter("at");
            // A bad position continues as -10 after the report, so mistakes in the entry's other
            // fields can still be found.
            at = Number(f["at"], -GROUND_BEFORE, m_length + GROUND_AFTER, "metres from the start");
        }
        const json o = WithDefaults(f, kind.c_str());
        const json& value = f[kind];
        if (kind == "plateau") return;  // made with the ground
        // Coins are exempt because each one follows the slope, and mud because it makes its own
        // check with its length.
        if (kind != "coins" && kind != "mud" && OnRamp(at)) {
            m_ctx.Fail("the " + kind + " at " + Str(at) + " m stands on a ramp: place it on the flat");
            return;
        }
        const float y = Height(at);
        if (kind == "coins") {
            CheckKeys(o, {"at", "coins", "count", "every", "height"}, "coins row");
            const float x = InKind(kind, [&] { return Lane(value, true); });
            const int count = Count(o);
            const float every = Option(o, "every", 2, 0.5f, 20, "metres between the coins");
            const float height = Option(o, "height", 0.9f, -5, 20, "metres of the coin's centre above the lane's ground");
            // Checked only after the other fields have been read, so a wrong lane does not hide a
            // wrong count or spacing.
            if (std::isnan(x)) return;
            for (int i = 0; i < count; ++i) {
                // The height is looked up again for each coin, so a row follows a ramp. With a
                // plateau 1 m high from 30 m with 4 m ramps, a coin at 32 m with the default
                // height sits at 0.5 + 0.9 = 1.4 m.
                const float z = at + every * static_cast<float>(i);
                json coin = {{"name", "Coin " + std::to_string(++m_coins)},
                             {"tag", "Coin"},
                             {"position", Vec(x, Height(z) + height, z)},
                             {"components", json::array({Box(Vec(0.8f, 1.6f, 0.8f), true)})},
                             {"children", json::array({Visual(Vec(0.6f, 0.08f, 0.6f), "materials/coin.json", "cylinder")})}};
                // The face spins where it is drawn: nothing touches the visual, so no transform turns.
                coin["children"][0]["rotation"] = Vec(90, 0, 0);
                // Reaches the MeshRenderer that Visual puts first in its components; another
                // component placed before it would receive the spin instead.
                coin["children"][0]["components"][0]["spin"] = {{"axis", Vec(0, 0, 1)}, {"speed", 200}};
                AddCourse(std::move(coin), origin);
            }
        } else if (kind == "gate") {
            CheckKeys(o, {"at", "gate", "targets"}, "gate pair");
            // "turning": the targets above each gate turn round its post line, showing their edge
            // now and then (a rotator on the gate's Targets group).
            float turn = 0;
            if (o.contains("targets")) {
                auto t = m_ctx.Enter("targets");
                const std::string how = Choice(o["targets"], {"still", "turning"}, "how the gate's targets move");
                if (how == "turning") turn = TARGET_TURN_SPEED;
            }
            const std::string rule = InKind(kind, [&] {
                return Choice(value, {"strict", "all", "any"},
                              "the gate's rule (strict: every target switched on; all: every "
                              "target hit; any: one target hit)");
            });
            if (rule.empty()) return;
            // The rival starts shooting 17 m before a gate and a racer is held 7 m before it:
            // that run-up is on the flat, at the gate's height.
            for (float z = at - GATE_RUN_UP; z < at; z += 0.5f)
                if (OnRamp(z) || Height(z) != y) {
                    m_ctx.Fail("the gate at " + Str(at) + " m has a ramp within the " + Str(GATE_RUN_UP) +
                               " m before it (where the rival starts shooting and racers are held): move it " +
                               "at least " + Str(GATE_RUN_UP) + " m past the ramp's end");
                    return;
                }
            const std::string tmpl = rule == "strict" ? "templates/gate.json"
                                     : rule == "all"  ? "templates/gate_allhit.json"
                                                      : "templates/gate_anyhit.json";
            // Counted once per pair, so both gates of a pair carry the same number in their names.
            ++m_gates;
            for (const auto& [side, x] : {std::pair{"Player", PLAYER_X}, {"Rival", RIVAL_X}}) {
                json gate = {{"instance", tmpl},
                             {"name", "Gate " + std::to_string(m_gates) + " " + side},
                             {"position", Vec(x, y, at)}};
                // Still targets get no override at all, which leaves the gate template as it is.
                if (turn != 0)
                    gate["override"] = json::array(
                        {{{"path", "Targets"},
                          {"components", json::array({{{"type", "TransformRotator"}, {"angles", Vec(0, turn, 0)}}})}}});
                AddCourse(std::move(gate), origin);
            }
        } else if (kind == "bomb" || kind == "wall" || kind == "crate") {
            CheckKeys(o, {"at", kind, "count", "every"}, kind + " row");
            const float x = InKind(kind, [&] { return Lane(value, false); });
            const int count = Count(o);
            const float every = Option(o, "every", kind == "bomb" ? 2.5f : 1.5f, 0.5f, 40, "metres between them");
            if (std::isnan(x)) return;
            const std::string name = kind == "bomb" ? "Bomb" : kind == "wall" ? "Wall" : "Crate";
            for (int i = 0; i < count; ++i) {
                const float z = at + every * static_cast<float>(i);
                // The check at the top of the function covers only the row's first position. Here
                // each one is tested, so a row may span a plateau as long as none of its props
                // lands on a ramp.
                if (OnRamp(z)) {
                    m_ctx.Fail("the " + kind + " at " + Str(z) + " m stands on a ramp: place the row on the flat");
                    return;
                }
                const float lift = kind == "crate" ? 0.35f : 0;
                // A reference, so that the increment below reaches the counter of the chosen kind.
                int& n = kind == "bomb" ? m_bombs : kind == "wall" ? m_walls : m_crates;
                AddCourse({{"instance", "templates/props/" + kind + ".json"},
                           {"name", name + " " + std::to_string(++n)},
                           {"position", Vec(x, Height(z) + lift, z)}},
                          origin);
            }
        } else if (kind == "mud") {
            CheckKeys(o, {"at", "mud", "slowTo", "brake"}, "mud strip");
            const float length = InKind(kind, [&] { return Number(value, 1, 40, "metres of mud along the course"); });
            const float slowTo = Option(o, "slowTo", 3, 0.5f, 10, "m/s, the speed a racer is braked to in the mud");
            const float brake = Option(o, "brake", 60, 0, 500, "m/s per second of braking (the drive adds 30)");
            if (OnRamp(at) || OnRamp(at + length) || Height(at) != Height(at + length)) {
                m_ctx.Fail("the mud from " + Str(at) + " m to " + Str(at + length) + " m is not on the flat");
                return;
            }
            // The object sits half a metre above the course and its trigger is 1 m high, so the
            // trigger reaches from the surface to 1 m up. The children's heights are relative to
            // that raised centre.
            json mud = {{"name", "Mud " + std::to_string(++m_muds)},
                        {"position", Vec(0, y + 0.5f, at + length / 2)},
                        {"components", json::array({Box(Vec(COURSE_WIDTH, 1, length), true),
                                                    {{"type", "SlowDownArea"}, {"maxVelocity", slowTo}, {"maxChange", brake}}})},
                        {"children", json::array({Visual(Vec(COURSE_WIDTH - 0.4f, 0.03f, length), m_theme.mud)})}};
            // Puts the 3 cm thick sheet's underside exactly on the course: 0.5 - 0.485 is 0.015,
            // half its thickness.
            mud["children"][0]["position"] = Vec(0, -0.485f, 0);
            // Wet patches on it, one per lane, so it reads as mud and not as a brown mat.
            for (float x : {PLAYER_X + 0.3f, RIVAL_X - 0.4f}) {
                json puddle = Visual(Vec(2.2f, 0.04f, std::min(length * 0.6f, 3.5f)), m_theme.mudWet, "sphere");
                puddle["name"] = "Puddle";
                // The sign of x decides the shift, so the two patches do not lie side by side: on
                // a 10 m strip one is 1.5 m past the middle and the other 1.2 m before it. The
                // height puts the patch's centre level with the mud's top.
                puddle["position"] = Vec(x, -0.47f, x > 0 ? length * 0.15f : -length * 0.12f);
                // Ripples round the patch, so the strip reads as soft ground you wade through.
                for (float ring : {1.25f, 1.6f}) {
                    json ripple = Visual(Vec(2.2f * ring, 0.3f, std::min(length * 0.6f, 3.5f) * ring), m_theme.mudWet, "thinRing");
                    ripple["name"] = "Ripple";
                    ripple["position"] = Vec(x, -0.465f, puddle["position"][2].get<float>());
                    mud["children"].push_back(std::move(ripple));
                }
                // Moved only now because the ripples above still read the puddle's position.
                mud["children"].push_back(std::move(puddle));
            }
            AddCourse(std::move(mud), origin);
        } else if (kind == "jumpPad") {
            CheckKeys(o, {"at", "jumpPad"}, "jump pad");
            const float chance =
                InKind(kind, [&] { return Number(value, 0, 1, "the chance (0 to 1) that the rival jump-shoots on it"); });
            // The pad always stands on the rival's lane. Its trigger is 2 m high and centred 1 m
            // up, so it starts at the surface; the visual is moved down by the same metre to lie
            // on the course.
            json pad = {{"name", "Jump Pad " + std::to_string(++m_pads)},
                        {"position", Vec(RIVAL_X, y + 1, at)},
                        {"components", json::array({Box(Vec(2.6f, 2, 0.6f), true), {{"type", "JumpShotTrigger"}, {"chance", chance}}})},
                        {"children", json::array({{{"instance", "templates/props/jump_pad.json"}, {"name", "Visual"}}})}};
            pad["children"][0]["position"] = Vec(0, -1, 0);
            AddCourse(std::move(pad), origin);
        }
    }

    void AddFinale() {
        std::string finale = "wheel";
        if (Has(m_file, "finale")) {
            auto s = m_ctx.Enter("finale");
            finale = Choice(m_file["finale"], {"wheel", "disc"}, "the bonus finale");
        }
        // Written out by hand but following the same rule as AddCourse: the index is taken before
        // the push. The origin falls back to "/length", which sets the finale's position when the
        // level does not choose one.
        m_origins[m_coursePointer + "/children/" + std::to_string(m_course["children"].size())] =
            Has(m_file, "finale") ? "/finale" : "/length";
        m_course["children"].push_back({{"instance", finale == "disc" ? "templates/finale_disc.json" : "templates/finale.json"},
                                        {"name", "Finale"},
                                        {"position", Vec(PLAYER_X, Height(m_length), m_length)}});
    }

    void AddLook() {
        json look = {{"type", "CourseLook"}};
        // The fields are copied as the theme gives them; the only check made on them here was that
        // they form an object.
        for (auto& [key, value] : m_theme.look.items()) look[key] = value;
        AddRoot({{"name", "Look"}, {"components", json::array({look})}}, "/theme");
    }

    // Rails along both edges, the field the course runs through and the theme's scenery beside
    // it, from behind the start to past the finale: the same for every level of a theme but
    // its length.
    void AddScenery() {
        json scenery = {{"name", "Scenery"}, {"children", json::array()}};
        auto& kids = scenery["children"];
        // The same stretch as the ground in AddGround, so the two must be changed together.
        const float from = -GROUND_BEFORE, to = m_length + GROUND_AFTER;
        // The field reaches 35 m past the ground at both ends: for a 150 m course from -45 to 225,
        // 270 m long and centred at 90. Its top lies at -0.8, the height at which the props are
        // placed.
        kids.push_back({{"name", "Field"},
                        {"position", Vec(0, -0.9f, (from - 35 + to + 35) / 2)},
                        {"children", json::array({Visual(Vec(400, 0.2f, to - from + 70), m_theme.field)})}});
        json rails = {{"name", "Rails"}, {"children", json::array()}};
        int n = 0;
        // For 150 m this makes 19 pairs, starting at -5 and ending at 185. The right rail is
        // turned by 180 degrees and placed at the far end of its section, so it runs back along
        // the same 10 m as the left one.
        for (float z = -5; z < to - 5; z += 10) {
            ++n;
            // Beside a plateau the edge rises with it (the highest point of its 10 m), so it still
            // shows where the course ends.
            float y = 0;
            for (float along = 0; along <= 10; along += 0.5f) y = std::max(y, Height(z + along));
            rails["children"].push_back({{"instance", m_theme.edge}, {"name", "Rail L " + std::to_string(n)}, {"position", Vec(-4.25f, y, z)}});
            rails["children"].push_back({{"instance", m_theme.edge},
                                         {"name", "Rail R " + std::to_string(n)},
                                         {"position", Vec(4.25f, y, z + 10)},
                                         {"rotation", Vec(0, 180, 0)}});
        }
        kids.push_back(std::move(rails));
        json props = {{"name", "Props"}, {"children", json::array()}};
        if (!m_theme.scenery.empty()) {
            // A fixed scatter: distances out from the edge and turns that repeat only rarely.
            const float outs[] = {6.5f, 7.6f, 8.7f, 9.8f, 10.9f};
            // Positions come from the counter alone, without random numbers, so the same theme and
            // length always give the same scatter. For i = 1 on the right, k is 3: template 22
            // modulo the list's size, 6.5 m from the middle, z = -25 + 11.5 + 0.8 + 0 = -12.7, and
            // a turn of 213 degrees.
            int i = 0;
            for (float z = from - 15; z < to + 35; z += 11.5f, ++i)
                for (int side = 0; side < 2; ++side) {
                    const int k = i * 2 + side;
                    const std::string& tmpl = m_theme.scenery[static_cast<size_t>(k * 7 + i) % m_theme.scenery.size()];
                    const float x = (side ? 1.0f : -1.0f) * outs[static_cast<size_t>(k * 3 + side) % 5];
                    props["children"].push_back({{"instance", tmpl},
                                                 {"name", "Prop " + std::to_string(k + 1)},
                                                 {"position", Vec(x, -0.8f, z + (side ? 0.8f : 0.0f) + static_cast<float>(k % 3))},
                                                 {"rotation", Vec(0, static_cast<float>((k * 71) % 360), 0)}});
                }
        }
        kids.push_back(std::move(props));
        kids.push_back({{"instance", m_theme.arch}, {"name", "Finish Arch"}, {"position", Vec(0, 0, m_length + FINISH_ARCH_AT)}});
        AddRoot(std::move(scenery), "/theme");
    }

    // This and the next three are references to the caller's objects, so the translator must not
    // outlive the call it was made for.
    const json& m_file;
    json& m_out;
    engine::AssetDatabase::Origins& m_origins;
    engine::ReadContext& m_ctx;
    float m_length = 0;
    Theme m_theme;
    json m_defaults;
    std::vector<Plateau> m_plateaus;
    // Filled apart from m_out and moved into it when complete; nothing may be added to it after
    // that.
    json m_course;
    std::string m_coursePointer;
    // They run through the whole level and not per row, so two coin rows of three give Coin 1 to
    // Coin 6 and names stay distinct within a kind.
    int m_coins = 0, m_gates = 0, m_bombs = 0, m_walls = 0, m_crates = 0, m_muds = 0, m_pads = 0;
};

}  // namespace

// Builds a new translator for each file, so numbering and plateaus start afresh.
bool Translate(const json& file, json& out, engine::AssetDatabase::Origins& origins, engine::ReadContext& ctx) {
    return Translator(file, out, origins, ctx).Run();
}

namespace {
// The variable exists only to give the registration an initializer that runs during program
// start-up. RegisterTemplateForm must therefore work before main and must not depend on other
// globals having been constructed.
const bool g_registered = [] {
    engine::AssetDatabase::RegisterTemplateForm(ROOT_KEY, Translate);
    return true;
}();
}  // namespace

}  // namespace course_form
