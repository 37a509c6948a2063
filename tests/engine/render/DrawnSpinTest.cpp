// A mesh renderer's spin: drawn turned on game time, its transform untouched, its content checked.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// An eighth of a second is exact in binary, so five steps add up to 0.625 s with no rounding in
// the expected angle.
constexpr float DT = 0.125f;

// Compares the matrices element by element with an absolute tolerance. The first index is the
// column, as glm stores them, so a failure in column 3 is a wrong position and one in columns 0 to
// 2 a wrong turn or scale.
void ExpectNearMatrix(const Mat4& got, const Mat4& want, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(got[c][r], want[c][r], tolerance) << "column " << c << " row " << r;
}

// A coin's face under a moved and turned parent, flattened by a non-uniform scale: the spin turns
// it about its own (unscaled) axis, so the disc stays a disc; the transform keeps its bits.
TEST(DrawnSpin, DrawsTheMeshTurnedOnGameTimeAndLeavesTheTransformAsAuthored) {
    struct Case {
        float timeScale, speed;
    };
    for (Case c : {Case{1, 200}, Case{0.5f, 200}, Case{0, 200}, Case{1, -90}}) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", speed " << c.speed);
        Engine e;
        Scene& s = e.scene();
        SceneObject* coin = s.CreateObject("Coin");
        coin->transform().SetLocalPosition({-1.5f, 0.9f, 15});
        coin->transform().SetLocalRotation(Euler(0, 30, 0));
        // The face and its twin both go through this, so they share parent, position and scale,
        // and only the rotation set on the twin afterwards can tell them apart.
        auto place = [&](SceneObject* o) {
            o->transform().SetParent(&coin->transform(), false);
            o->transform().SetLocalPosition({0, 0.2f, 0});
            o->transform().SetLocalRotation(Euler(90, 0, 0));
            o->transform().SetLocalScale({0.6f, 0.08f, 0.6f});
        };
        SceneObject* face = s.CreateObject("Face");
        place(face);
        auto* r = face->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Get("cylinder");
        r->material = std::make_shared<Material>();
        r->spin = {Vec3(0, 0, 1), c.speed};
        const Quat authored = face->transform().localRotation();
        // Set after the engine is built and before the first step, so that all five steps run at
        // this case's scale.
        Time::SetTimeScale(c.timeScale);
        e.Step(5, DT);

        // What a transform turned by the same angle would be drawn at.
        SceneObject* twin = s.CreateObject("Twin");
        place(twin);
        // At 200 degrees per second, five steps of 0.125 s give 125 degrees at scale 1, 62.5 at
        // scale 0.5 and 0 when time is stopped; a speed of -90 gives -56.25.
        const float degrees = c.speed * 5 * DT * c.timeScale;
        // Multiplying on the right turns about the object's own z axis; on the left it would turn
        // about the parent's.
        twin->transform().SetLocalRotation(authored * AngleAxis(degrees, Vec3(0, 0, 1)));
        const auto& frame = e.GetModule<RenderModule>().LastFrame();
        // The twin has no renderer, so the face is the frame's only item and index 0 is sure to be
        // it.
        ASSERT_EQ(frame.items.size(), 1u);
        ExpectNearMatrix(frame.items[0].matrix, twin->transform().localToWorldMatrix());
        const Quat now = face->transform().localRotation();
        // Comparing bytes is stricter than comparing values: even a rotation written back with a
        // rounding error would fail.
        EXPECT_EQ(std::memcmp(&now, &authored, sizeof now), 0) << "the transform itself never turns";
    }
}

// Hours of play keep the angle exact: it is wrapped in double before it becomes a float.
TEST(DrawnSpin, AngleStaysPreciseAfterLongPlay) {
    const DrawnSpin spin{Vec3(0, 1, 0), 200};
    // 200 x 1000000.125 is 200000025, which is 555555 full turns and 225 degrees. Floats of that
    // size are 16 apart, so an angle rounded before wrapping would come out as 232.
    EXPECT_EQ(spin.AngleAt(1e6 + 0.125), 225.0f);
    // Wrapping keeps the sign of the speed: the result is -225, not the equivalent 135.
    EXPECT_EQ(DrawnSpin({Vec3(0, 1, 0), -200}).AngleAt(1e6 + 0.125), -225.0f);
    EXPECT_EQ(DrawnSpin{}.AngleAt(50), 0.0f);
}

// Each test writes its templates to a temporary directory and loads them through the shared asset
// database. The log's echo is off meanwhile, as the bad files are meant to raise errors, and
// TearDown turns it on again for the tests that follow.
struct SpinContent : ::testing::Test {
    fs::path dir = test::UniqueTempDir("gr-spin-content");
    void SetUp() override {
        Log::SetEcho(false);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Log::SetEcho(true);
        fs::remove_all(dir);
    }
    // A template of one renderer with `spin` as written; nullptr when it does not load.
    const SceneObject* Load(const std::string& name, const std::string& spin) {
        const fs::path file = dir / name;
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before it is mounted and read.
        std::ofstream(file)
            << R"({"name": "Coin", "components": [{"type": "MeshRenderer", "mesh": {"mesh": "cylinder"},)"
            << "\n \"spin\": " << spin << "}]}";
        const std::string content = "templates/" + name;
        AssetDatabase::Get().MountFile(content, file.string());
        // The database keeps its errors between loads; clearing them here means that what a test
        // reads afterwards comes from this load alone.
        AssetDatabase::Get().ClearErrors();
        return AssetDatabase::Get().LoadTemplate(content);
    }
};

TEST_F(SpinContent, ReadsAxisAndSpeedAndNamesTheFileAndPositionOfABadOne) {
    const SceneObject* good = Load("spin_good.json", R"({"axis": [0, 0, 2], "speed": -90})");
    ASSERT_NE(good, nullptr) << (AssetDatabase::Get().errors().empty()
                                     ? ""
                                     : AssetDatabase::Get().errors().front());
    const DrawnSpin& spin = good->GetComponent<MeshRenderer>()->spin;
    // The file gives the axis a length of 2, so an axis stored as written would fail here.
    EXPECT_EQ(spin.axis, Vec3(0, 0, 1)) << "the axis is kept as a unit direction";
    EXPECT_EQ(spin.speed, -90.0f);
    EXPECT_FALSE(MeshRenderer().spin.turning()) << "no spin unless asked for";

    struct Case {
        const char* spin;
        const char* error;  // after "templates/spin_N.json: /components/0/spin"
    };
    // Errors that start with a slash point at a field inside the spin; those that start with a
    // colon are about the spin as a whole, such as a missing field or a value that is no object.
    const Case cases[] = {
        {R"({"axis": [0, 0, 0], "speed": 200})", "/axis: the spin's axis [0, 0, 0] has no direction"},
        {R"({"axis": [0, 1], "speed": 200})", "/axis: expected an axis [x, y, z], got [0,1]"},
        {R"({"axis": [0, 1, 0], "speed": "fast"})", "/speed: expected a number"},
        {R"({"axis": [0, 1, 0], "speed": 1e6})",
         "/speed: expected degrees per second between -3600 and 3600"},
        {R"({"axis": [0, 1, 0]})", ": the spin has no \"speed\""},
        {R"({"speed": 200})", ": the spin has no \"axis\""},
        {R"({"axis": [0, 1, 0], "speed": 200, "sped": 1})", "/sped: unknown spin field \"sped\""},
        {"200", ": expected a spin: {\"axis\": [x, y, z], \"speed\": degrees per second}, got 200"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "spin_" + std::to_string(++n) + ".json";
        SCOPED_TRACE(c.spin);
        EXPECT_EQ(Load(name, c.spin), nullptr);
        // The fifth case, for example, wants "templates/spin_5.json: /components/0/spin: the spin
        // has no "speed"".
        const std::string expected = "templates/" + name + ": /components/0/spin" + c.error;
        // Any error containing the text will do, so the database may add words around it or report
        // further errors.
        bool found = false;
        for (const auto& err : AssetDatabase::Get().errors())
            found |= err.find(expected) != std::string::npos;
        EXPECT_TRUE(found) << "wanted: " << expected << "\nfirst error: "
                           << (AssetDatabase::Get().errors().empty() ? ""
                                                                     : AssetDatabase::Get().errors().front());
    }
}

}  // namespace
