// Content for animation: clip files and animator controller files under animations/.
//
// A clip:
//   { "name": "Run", "length": 0.6, "loop": true,
//     "tracks": [ { "path": "Body/Leg L", "rotation": [[0, [30, 0, 0]], [0.3, [-30, 0, 0]]] },
//                 { "path": "Body", "position": [[0, [0, 1, 0]], ...], "scale": [...] } ] }
//   Keys are [time, [x, y, z]] in time order; rotations are Euler degrees. Without a length the
//   clip lasts until its last key.
// A controller:
//   { "name": "Racer", "defaultFade": 0.15,
//     "parameters": [ { "name": "State", "type": "Int", "default": 0 }, { "name": "Win", "type": "Trigger" }
//     ], "states": [ { "name": "Cheer", "clip": { "asset": "animations/cheer.json" },
//                   "when": [ { "param": "State", "equals": 100 } ] }, ... ] }
//   A condition is {"param": p} (bool or trigger set), {"param": p, "is": false}, or
//   {"param": p, "equals" | "notEquals" | "greater" | "less": number} (int or float).
//   Every parameter a state names must be declared.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Reflect.h"

namespace engine {

// Turns parsed JSON into animation clips and animator controllers, and registers a loader for each
// with the asset database. Loading has two stages: the Reflect tables and the FieldCodec
// specialisations fill the records, then LoadClip and CheckController test what no single field
// shows, such as key order and references to parameters. Errors collect in the ReadContext, where
// Enter scopes track the place in the document, so one load can report several. A loader returns
// null if anything failed, so a half-read object is not handed out.
GR_REGISTER_ENUM(AnimatorParameterType, {{"Float", AnimatorParameterType::Float},
                                         {"Int", AnimatorParameterType::Int},
                                         {"Bool", AnimatorParameterType::Bool},
                                         {"Trigger", AnimatorParameterType::Trigger}});

namespace {

// Shared by both key types: the type of out.value decides how the second element is read. [0.3,
// [-30, 0, 0]] gives time 0.3 and the value made from the triple. On failure out may still be
// partly written, so callers must go by the result.
template <class K>
bool ReadKey(const nlohmann::json& v, K& out, ReadContext& ctx) {
    if (!v.is_array() || v.size() != 2) {
        ctx.Expected(v, "a key [time, [x, y, z]]");
        return false;
    }
    double t = 0;
    bool ok;
    {
        // The inner block closes this scope before element 1 is entered; otherwise an error in the
        // value would be placed beneath element 0.
        auto s = ctx.Enter(size_t{0});
        ok = ctx.ReadNumber(v[0], t);
    }
    auto s = ctx.Enter(size_t{1});
    // The read stands left of && so that it runs even when the time was bad, and both errors are
    // reported.
    ok = ctx.Read(v[1], out.value) && ok;
    out.time = static_cast<float>(t);
    return ok;
}

// Sampling finds its segment with a binary search, which needs sorted keys. Equal times pass, so
// two keys at 0.3 in mid-track make a jump: the search settles on the later one. Empty and
// single-key lists pass as well.
template <class K>
bool InTimeOrder(const std::vector<K>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) return false;
    return true;
}

}  // namespace

template <>
struct FieldCodec<VecKey> {
    static bool Read(const nlohmann::json& v, VecKey& out, ReadContext& ctx) { return ReadKey(v, out, ctx); }
};
template <>
struct FieldCodec<QuatKey> {
    static bool Read(const nlohmann::json& v, QuatKey& out, ReadContext& ctx) { return ReadKey(v, out, ctx); }
};

// Fields may come in any order. With "param" alone the mode stays If; {"param": "State", "equals":
// 100} gives Equals with threshold 100. The threshold is written only for the four numeric
// comparisons.
template <>
struct FieldCodec<AnimatorCondition> {
    static bool Read(const nlohmann::json& v, AnimatorCondition& out, ReadContext& ctx) {
        if (!v.is_object() || !v.contains("param")) {
            ctx.Expected(v, "a condition {\"param\": name, ...}");
            return false;
        }
        bool ok = true;
        bool compared = false;
        out.mode = ConditionMode::If;
        for (auto& [key, value] : v.items()) {
            auto s = ctx.Enter(key);
            if (key == "param") {
                ok = ctx.ReadString(value, out.parameter) && ok;
                continue;
            }
            if (compared) {
                ctx.Fail("a condition makes one comparison");
                ok = false;
                continue;
            }
            // Set before the key is recognised, so an unknown field also uses up the one
            // comparison. {"greater": 1, "less": 5} beside a param is refused at the second of the
            // two.
            compared = true;
            if (key == "is") {
                bool b = true;
                ok = ctx.ReadBool(value, b) && ok;
                out.mode = b ? ConditionMode::If : ConditionMode::IfNot;
                continue;
            }
            if (key == "equals")
                out.mode = ConditionMode::Equals;
            else if (key == "notEquals")
                out.mode = ConditionMode::NotEquals;
            else if (key == "greater")
                out.mode = ConditionMode::Greater;
            else if (key == "less")
                out.mode = ConditionMode::Less;
            else {
                ctx.Fail(
                    "unknown field of condition (expected param, is, equals, notEquals, greater or less)");
                ok = false;
                continue;
            }
            double d = 0;
            ok = ctx.ReadNumber(value, d) && ok;
            // Thresholds are floats for int parameters too, so whole numbers are exact only up to
            // 16777216.
            out.threshold = static_cast<float>(d);
        }
        return ok;
    }
};

// The strings are the field names in the content files, so renaming one breaks existing clips,
// while renaming a member does not.
void ClipTrack::Reflect(RecordInfo<ClipTrack>& r) {
    r.Field("path", &ClipTrack::path)
        .Field("position", &ClipTrack::position)
        .Field("rotation", &ClipTrack::rotation)
        .Field("scale", &ClipTrack::scale);
}

void AnimationClip::Reflect(RecordInfo<AnimationClip>& r) {
    r.Field("name", &AnimationClip::name)
        .Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks);
}

void AnimatorParameter::Reflect(RecordInfo<AnimatorParameter>& r) {
    // "default" is a C++ keyword, hence the different member name.
    r.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("default", &AnimatorParameter::defaultValue);
}

void AnimatorState::Reflect(RecordInfo<AnimatorState>& r) {
    r.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("speedParameter", &AnimatorState::speedParameter)
        .Field("fade", &AnimatorState::fade)
        .Field("holdUntilDone", &AnimatorState::holdUntilDone)
        .Field("when", &AnimatorState::when);
}

void AnimatorBend::Reflect(RecordInfo<AnimatorBend>& r) {
    r.Field("parameter", &AnimatorBend::parameter)
        .Field("path", &AnimatorBend::path)
        .Field("rotation", &AnimatorBend::rotation);
}

void AnimatorController::Reflect(RecordInfo<AnimatorController>& r) {
    r.Field("name", &AnimatorController::name)
        .Field("defaultFade", &AnimatorController::defaultFade)
        .Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("bends", &AnimatorController::bends);
}

namespace {

std::shared_ptr<AnimationClip> LoadClip(const nlohmann::json& file, ReadContext& ctx) {
    auto clip = std::make_shared<AnimationClip>();
    // A failed read stops here, so the checks below see only fully read tracks.
    if (!ctx.Read(file, *clip)) return nullptr;
    auto tracksScope = ctx.Enter("tracks");
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
        const ClipTrack& t = clip->tracks[i];
        auto s = ctx.Enter(i);
        if (!InTimeOrder(t.position) || !InTimeOrder(t.rotation) || !InTimeOrder(t.scale))
            ctx.Fail("keys must be in time order");
    }
    // A length of zero or less is replaced by the latest key time over all tracks: keys at 0 and
    // 0.3 give 0.3. Without any keys it becomes 0, and LocalTime then answers 0 for every elapsed
    // time.
    if (clip->length <= 0) clip->length = clip->LastKeyTime();
    // The loop records failures without stopping, so the verdict is taken from the context here.
    return ctx.failed() ? nullptr : clip;
}

// Conditions and speed parameters must name declared parameters of a fitting kind: a typo would
// otherwise leave a state silently unreachable.
void CheckController(const AnimatorController& c, ReadContext& ctx) {
    // Reported before "states" is entered, so the error belongs to the controller itself; the loop
    // below then has nothing to do.
    if (c.states.empty()) ctx.Fail("a controller needs at least one state");
    auto statesScope = ctx.Enter("states");
    for (size_t i = 0; i < c.states.size(); ++i) {
        const AnimatorState& s = c.states[i];
        auto stateScope = ctx.Enter(i);
        // An empty name means the state uses no speed parameter. An Int is refused here just like
        // an undeclared name.
        if (!s.speedParameter.empty()) {
            auto p = c.FindParameter(s.speedParameter);
            auto scope = ctx.Enter("speedParameter");
            if (!p || p->type != AnimatorParameterType::Float)
                ctx.Fail("'" + s.speedParameter + "' is not a declared float parameter");
        }
        auto whenScope = ctx.Enter("when");
        for (size_t k = 0; k < s.when.size(); ++k) {
            const AnimatorCondition& cond = s.when[k];
            auto scope = ctx.Enter(k);
            const AnimatorParameter* p = c.FindParameter(cond.parameter);
            if (!p) {
                ctx.Fail("parameter '" + cond.parameter + "' is not declared");
                // Skips the kind test, which would dereference null, but still checks the
                // remaining conditions.
                continue;
            }
            bool flag = p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
            bool flagTest = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
            // The kind of parameter and the kind of test must agree. An Int "State" named with no
            // comparison has mode If, so flag is false and flagTest true, and the second message
            // is given; a trigger with "equals" gets the first.
            if (flag != flagTest)
                ctx.Fail(flag ? "a bool or trigger is tested with \"is\" (or nothing), not compared"
                              : "an int or float is compared (equals, notEquals, greater, less)");
        }
    }
}

std::shared_ptr<AnimatorController> LoadController(const nlohmann::json& file, ReadContext& ctx) {
    auto c = std::make_shared<AnimatorController>();
    if (!ctx.Read(file, *c)) return nullptr;
    CheckController(*c, ctx);
    return ctx.failed() ? nullptr : c;
}

}  // namespace

// The variables exist so that registration runs during static initialisation. Both loaders share
// the "animations" folder and are told apart by the asset type in the template argument.
[[maybe_unused]] static const bool clipsRegistered =
    AssetDatabase::RegisterLoader<AnimationClip>("animations", LoadClip, "animation clip");
[[maybe_unused]] static const bool controllersRegistered =
    AssetDatabase::RegisterLoader<AnimatorController>("animations", LoadController, "animator controller");

}  // namespace engine
