// Physics components authored in content files.
#include <filesystem>
#include <fstream>

#include "SceneFixture.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace physics_test {
namespace {

// Gives each test an empty asset folder of its own, so templates are written as real files and
// loaded by relative path.
class PhysicsContent : public SceneTest {
protected:
    std::filesystem::path dir;
    std::string savedRoot;

    void SetUp() override {
        SceneTest::SetUp();
        dir = test::UniqueTempDir("gr-physics-content");
        std::filesystem::create_directories(dir / "templates");
        // The asset database is shared by the whole process, so its root is saved here and put
        // back in TearDown, before the folder is deleted.
        savedRoot = AssetDatabase::Get().root();
        AssetDatabase::Get().SetRoot(dir.string());
    }
    void TearDown() override {
        AssetDatabase::Get().SetRoot(savedRoot);
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a test loads it.
    void Write(const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; }
};

TEST_F(PhysicsContent, AuthoredRacerGetsItsFieldsAndRuns) {
    Write("templates/racer.json", R"({
      "name": "Racer",
      "components": [
        { "type": "Rigidbody", "mass": 2, "drag": 0.5,
          "constraints": ["FreezeRotationX", "FreezeRotationY", "FreezeRotationZ"],
          "collisionDetection": "Continuous" },
        { "type": "CapsuleCollider", "center": [0, 0.8, 0], "radius": 0.3, "height": 1.6, "friction": 0 }
      ],
      "children": [
        { "name": "Feet", "components": [ { "type": "SphereCollider", "radius": 0.2, "isTrigger": true } ] }
      ]
    })");
    const SceneObject* tmpl = AssetDatabase::Get().LoadTemplate("templates/racer.json");
    ASSERT_TRUE(tmpl) << (AssetDatabase::Get().errors().empty() ? "" : AssetDatabase::Get().errors().front());

    SceneObject* ground = Make("Ground", {0, -0.5f, 0});
    // One unit tall and centred at -0.5, so its top is at y = 0.
    ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
    Record(ground);
    // The capsule is 1.6 high around a centre at 0.8, so its bottom is at the racer's origin.
    // Starting at 0.02 it drops that far and should come to rest near y = 0.
    SceneObject* racer = Instantiate(*tmpl, Vec3(0, 0.02f, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(racer);
    auto* rb = racer->GetComponent<Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->mass, 2);
    EXPECT_EQ(rb->drag, 0.5f);
    // The three names in the list are combined into one value, equal to the flag that freezes
    // rotation as a whole.
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(rb->collisionDetection, CollisionDetectionMode::Continuous);
    auto* capsule = racer->GetComponent<CapsuleCollider>();
    ASSERT_TRUE(capsule);
    EXPECT_EQ(capsule->center(), Vec3(0, 0.8f, 0));
    EXPECT_EQ(capsule->friction(), 0);
    auto* feet = racer->transform().FindChild("Feet")->sceneObject().GetComponent<SphereCollider>();
    ASSERT_TRUE(feet);
    EXPECT_TRUE(feet->isTrigger());
    // The child has no body of its own, so its collider belongs to the one on its parent.
    EXPECT_EQ(feet->attachedRigidbody(), rb);

    Steps(30);
    EXPECT_NEAR(racer->transform().position().y, 0, 0.01f);
    // The feet trigger touches the ground: the ground hears both the capsule and the feet.
    EXPECT_NE(std::find(log.begin(), log.end(), "Ground: CollisionEnter Racer"), log.end());
    // The feet sphere has radius 0.2 around the racer's origin, so it reaches below the ground's
    // top even at rest.
    EXPECT_NE(std::find(log.begin(), log.end(), "Ground: TriggerEnter Feet"), log.end());
}

TEST_F(PhysicsContent, UnknownConstraintNameIsAnError) {
    Write("templates/bad.json", R"({ "name": "Bad", "components": [
        { "type": "Rigidbody", "constraints": ["FreezeRotationW"] } ] })");
    Log::SetEcho(false);
    AssetDatabase::Get().LoadTemplate("templates/bad.json");
    Log::SetEcho(true);
    // The message may arrive in the database's errors or in the log, and either will do. It must
    // name the field and also a valid constraint, so that an author can see what to write instead.
    bool reported = false;
    for (const std::string& e : AssetDatabase::Get().errors())
        reported = reported || (e.find("constraints") != std::string::npos &&
                                e.find("FreezeRotationX") != std::string::npos);
    for (const LogLine& l : Log::Lines())
        reported = reported || (l.text.find("constraints") != std::string::npos &&
                                l.text.find("FreezeRotationX") != std::string::npos);
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace physics_test
