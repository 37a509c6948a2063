// Components, records, enums and an asset type the content tests load from fixtures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Reflect.h"
#include "engine/core/Curve.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace content_test {

using namespace engine;

enum class Mood { Calm, Angry, Sleepy };
enum class Flags : uint32_t { None = 0, A = 1, B = 2, C = 4 };

struct Range {
    float min = 0, max = 1;
    Ref<SceneObject> marker;
    static void Reflect(RecordInfo<Range>& r) {
        r.Field("min", &Range::min).Field("max", &Range::max).Field("marker", &Range::marker);
    }
};

/// A shared asset type, loaded from tints/*.json or written inline as {"tint": "name"}.
struct Tint {
    Color color;
    std::string label;
    static void Reflect(RecordInfo<Tint>& r) { r.Field("color", &Tint::color).Field("label", &Tint::label); }
};

/// Every lifecycle call of every Probe, as "<message> <object name>".
std::vector<std::string>& ProbeLog();

class Probe : public Behaviour {
public:
    int value = 0;
    float amount = 0;
    std::string said;
    Ref<Probe> partner;
    Ref<SceneObject> outside;
    Ref<Probe> linked;
    EventList<int> onFire;
    int notRegistered = 0;  // public but not reflected: copies start at the code default

    void Poke() { ++pokes; }
    void SetValue(int v) { value = v; }
    void Add(float a) { amount += a; }
    void Say(const std::string& s) { said = s; }
    void Link(Probe* p) { linked = p; }
    virtual void Shout() { said = "probe"; }

    int pokes = 0;
    int awakeCalls = 0;

    static void Reflect(TypeInfo<Probe>& t) {
        t.Field("value", &Probe::value)
            .Field("amount", &Probe::amount)
            .Field("partner", &Probe::partner)
            .Field("outside", &Probe::outside)
            .Field("onFire", &Probe::onFire)
            .Method("Poke", &Probe::Poke)
            .Method("SetValue", &Probe::SetValue)
            .Method("Add", &Probe::Add)
            .Method("Say", &Probe::Say)
            .Method("Link", &Probe::Link)
            .Method("Shout", &Probe::Shout);
    }

protected:
    void Awake() override {
        ++awakeCalls;
        ProbeLog().push_back("Awake " + sceneObject().name);
    }
    void OnEnable() override { ProbeLog().push_back("OnEnable " + sceneObject().name); }
    void Start() override { ProbeLog().push_back("Start " + sceneObject().name); }
};

/// Inherits Probe's fields and methods through Base<Probe>(); overrides a callable method.
class LoudProbe : public Probe {
public:
    float volume = 1;
    void Shout() override { said = "LOUD"; }
    static void Reflect(TypeInfo<LoudProbe>& t) { t.Base<Probe>().Field("volume", &LoudProbe::volume); }
};

/// A transform replacement, as the UI's rectangles are.
class TestRect : public Transform {
public:
    Vec2 size{100, 100};
    static void Reflect(TypeInfo<TestRect>& t) { t.Field("size", &TestRect::size); }
};

class AllFields : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Vec4 v4{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    Mood mood = Mood::Calm;
    Flags flags = Flags::None;
    LayerMask mask;
    Ref<SceneObject> other;
    Ref<Transform> otherTransform;
    Ref<Probe> probe;
    Ref<Component> anyComponent;
    Ref<SceneObject> prefab;
    Ref<Probe> prefabProbe;
    Curve ease;
    Curve keyed;
    std::vector<int> counts;
    std::vector<std::string> names;
    std::vector<Ref<SceneObject>> many;
    std::vector<Mood> moods;
    Range range;
    std::vector<Range> ranges;
    EventList<> onGo;
    std::shared_ptr<Tint> asset;
    std::shared_ptr<Tint> builtin;
    int untouched = 42;  // registered, absent from the fixture: keeps its code default

    static void Reflect(TypeInfo<AllFields>& t) {
        t.Field("flag", &AllFields::flag).Field("count", &AllFields::count).Field("speed", &AllFields::speed);
        t.Field("label", &AllFields::label).Field("v2", &AllFields::v2).Field("v3", &AllFields::v3);
        t.Field("v4", &AllFields::v4).Field("turn", &AllFields::turn).Field("tint", &AllFields::tint);
        t.Field("mood", &AllFields::mood).Field("flags", &AllFields::flags).Field("mask", &AllFields::mask);
        t.Field("other", &AllFields::other).Field("otherTransform", &AllFields::otherTransform);
        t.Field("probe", &AllFields::probe).Field("anyComponent", &AllFields::anyComponent);
        t.Field("prefab", &AllFields::prefab).Field("prefabProbe", &AllFields::prefabProbe);
        t.Field("ease", &AllFields::ease).Field("keyed", &AllFields::keyed).Field("counts", &AllFields::counts);
        t.Field("names", &AllFields::names).Field("many", &AllFields::many).Field("moods", &AllFields::moods);
        t.Field("range", &AllFields::range).Field("ranges", &AllFields::ranges).Field("onGo", &AllFields::onGo);
        t.Field("asset", &AllFields::asset).Field("builtin", &AllFields::builtin);
        t.Field("untouched", &AllFields::untouched);
    }
};

/// Points the asset database at a folder, clears old content and errors, quiets the log.
void UseAssets(const std::string& root);
std::string FixtureAssets();
/// Index of Layers used by the fixtures: 8 "Ground", 9 "Character".
void SetFixtureLayers();

}  // namespace content_test
