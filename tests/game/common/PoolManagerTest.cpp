// Pool managers over scene objects: reuse order, releases that must be ignored, placement,
// auto-release on game time, and what the manager's destruction takes with it. The shared
// behaviour runs over both copies; the differences between them have tests of their own.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/content/Reflect.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/common/PoolInstanceAutoDestroy.h"
#include "game/common/PoolManager.h"
#include "game/common/tovra/PoolInstanceAutoDestroy.h"
#include "game/common/tovra/PoolManager.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

namespace {

struct Marker : engine::Behaviour {
    int id = 0;
    static void Reflect(engine::TypeInfo<Marker>& t) { t.Field("id", &Marker::id); }
};

}  // namespace

GR_REGISTER_COMPONENT_AS(Marker, "test.common.Marker");

namespace {

struct GameCopy {
    using Manager = PoolManager;
    using AutoDestroy = PoolInstanceAutoDestroy;
    using Other = Tovra::PoolManager;
};
struct LibraryCopy {
    using Manager = Tovra::PoolManager;
    using AutoDestroy = Tovra::PoolInstanceAutoDestroy;
    using Other = PoolManager;
};

template <class Copy>
struct PoolManagerFixture : ::testing::Test {
    using Manager = typename Copy::Manager;
    engine::Engine e;
    Manager* manager = nullptr;
    std::unique_ptr<SceneObject> prefab = std::make_unique<SceneObject>("Effect");

    void SetUp() override {
        manager = e.scene().CreateObject("Pools")->AddComponent<Manager>();
        manager->transform().SetPosition(Vec3(100, 0, 0));
        prefab->transform().SetPosition(Vec3(1, 2, 3));
        prefab->AddComponent<Marker>()->id = 7;
    }
    void TearDown() override { engine::Time::SetTimeScale(1); }

    SceneObject* Get() { return manager->GetInstance(prefab.get()); }
    bool IsFree(SceneObject* o) const {
        return !o->activeSelf() && o->parentObject() == &manager->sceneObject();
    }
    bool IsOut(SceneObject* o) const { return o->activeSelf() && o->parentObject() == nullptr; }
};

using Copies = ::testing::Types<GameCopy, LibraryCopy>;
TYPED_TEST_SUITE(PoolManagerFixture, Copies);

TYPED_TEST(PoolManagerFixture, FirstRequestInstantiatesAndReleasedCopyComesBackAtItsPlace) {
    SceneObject* copy = this->Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, this->prefab.get());
    EXPECT_TRUE(this->IsOut(copy));
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3)) << "a new copy stands where the template does";
    ASSERT_NE(copy->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Marker>()->id, 7);

    copy->transform().SetPosition(Vec3(5, 6, 7));
    this->manager->ReleaseInstance(copy);
    EXPECT_TRUE(this->IsFree(copy));
    EXPECT_EQ(copy->transform().position(), Vec3(5, 6, 7)) << "parked keeping its world position";

    EXPECT_EQ(this->Get(), copy);
    EXPECT_TRUE(this->IsOut(copy));
    EXPECT_EQ(copy->transform().position(), Vec3(5, 6, 7)) << "handed out where it was released";
    EXPECT_EQ(this->manager->poolsByPrefabs.size(), 1u);
}

TYPED_TEST(PoolManagerFixture, LastReleasedIsHandedOutFirst) {
    SceneObject* a = this->Get();
    SceneObject* b = this->Get();
    ASSERT_NE(a, b) << "no release in between: two copies";
    this->manager->ReleaseInstance(a);
    this->manager->ReleaseInstance(b);
    EXPECT_EQ(this->Get(), b);
    EXPECT_EQ(this->Get(), a);
    EXPECT_NE(this->Get(), a);
}

// The table of handed-out copies lists exactly the copies that are out, however many are out at
// once (more than the table nodes a new pool makes ahead), and the same copies come back.
TYPED_TEST(PoolManagerFixture, TheTableListsExactlyTheCopiesThatAreOut) {
    auto& table = this->manager->prefabsByInstances;
    auto expectListed = [&](const std::vector<SceneObject*>& out) {
        ASSERT_EQ(table.size(), out.size());
        for (SceneObject* o : out) {
            auto it = table.find(o);
            ASSERT_NE(it, table.end());
            EXPECT_EQ(it->second.copy.get(), o);
            EXPECT_EQ(it->second.prefab, this->prefab.get());
        }
    };
    EXPECT_TRUE(table.empty());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<SceneObject*> out;
        for (int i = 0; i < 12; ++i) out.push_back(this->Get());
        expectListed(out);
        for (SceneObject* o : out) this->manager->ReleaseInstance(o);
        EXPECT_TRUE(table.empty());
        for (SceneObject* o : out) EXPECT_TRUE(this->IsFree(o));
    }
    EXPECT_EQ(this->manager->poolsByPrefabs.at(this->prefab.get()).instances.size(), 12u) << "no copy made after the first round";
}

TYPED_TEST(PoolManagerFixture, ReleasesOfObjectsNotHandedOutAreIgnored) {
    SceneObject* handPlaced = this->e.scene().CreateObject("Crate");
    SceneObject* level = this->e.scene().CreateObject("Level");
    handPlaced->transform().SetParent(&level->transform());
    this->manager->ReleaseInstance(handPlaced);
    EXPECT_TRUE(handPlaced->activeSelf());
    EXPECT_EQ(handPlaced->parentObject(), level);

    // A copy released twice is stored once: the next two requests give two different objects.
    SceneObject* copy = this->Get();
    this->manager->ReleaseInstance(copy);
    this->manager->ReleaseInstance(copy);
    EXPECT_EQ(this->Get(), copy);
    EXPECT_NE(this->Get(), copy);

    // The other copy's manager never handed this one out.
    auto* other =
        this->e.scene().CreateObject("OtherPools")->template AddComponent<typename TypeParam::Other>();
    SceneObject* mine = this->Get();
    other->ReleaseInstance(mine);
    EXPECT_TRUE(this->IsOut(mine));
    this->manager->ReleaseInstance(nullptr);
}

TYPED_TEST(PoolManagerFixture, ComponentFormsShareTheTemplateObjectsPool) {
    Marker* templateMarker = this->prefab->template GetComponent<Marker>();
    Marker* m = this->manager->GetInstance(templateMarker);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, templateMarker);
    this->manager->ReleaseInstance(m);
    EXPECT_EQ(this->Get(), &m->sceneObject());
    EXPECT_EQ(this->manager->poolsByPrefabs.size(), 1u);

    // Asking for a component the copy lacks gives nothing, but the copy is out all the same.
    SceneObject* before = this->Get();
    this->manager->ReleaseInstance(before);
    EXPECT_EQ(this->manager->template GetInstance<engine::Behaviour>(this->prefab.get()),
              before->GetComponent<Marker>());
    struct Absent : engine::Behaviour {};
    const size_t outBefore = this->manager->prefabsByInstances.size();
    EXPECT_EQ(this->manager->template GetInstance<Absent>(this->prefab.get()), nullptr);
    EXPECT_EQ(this->manager->prefabsByInstances.size(), outBefore + 1);
}

TYPED_TEST(PoolManagerFixture, AutoReleaseWaitsGameTimeAndRestartsOnEveryHandOut) {
    this->prefab->template AddComponent<typename TypeParam::AutoDestroy>()->delayTime = 2;
    engine::Time::SetTimeScale(0.5f);
    SceneObject* copy = this->Get();
    this->e.Step(38, 0.1f);  // 3.8 real s = 1.9 game s
    EXPECT_TRUE(this->IsOut(copy));
    this->e.Step(4, 0.1f);  // 4.2 real s
    EXPECT_TRUE(this->IsFree(copy));

    // Released by hand before its delay, then handed out again: the old delay must not fire.
    engine::Time::SetTimeScale(1);
    EXPECT_EQ(this->Get(), copy);
    this->e.Step(10, 0.1f);  // 1 s
    this->manager->ReleaseInstance(copy);
    this->e.Step(5, 0.1f);
    EXPECT_EQ(this->Get(), copy);
    this->e.Step(15, 0.1f);  // 2.5 s after the first hand-out, 1.5 s after this one
    EXPECT_TRUE(this->IsOut(copy));
    this->e.Step(7, 0.1f);
    EXPECT_TRUE(this->IsFree(copy));

    // Disabling the component alone (the copy stays active) also ends the pending release.
    EXPECT_EQ(this->Get(), copy);
    copy->template GetComponent<typename TypeParam::AutoDestroy>()->SetEnabled(false);
    this->e.Step(30, 0.1f);
    EXPECT_TRUE(this->IsOut(copy));
}

TYPED_TEST(PoolManagerFixture, DestroyingTheManagerDestroysOnlyFreeCopies) {
    Ref<SceneObject> outA(this->Get());
    Ref<SceneObject> outB(this->Get());
    SceneObject* freeCopy = this->Get();
    Ref<SceneObject> freeRef(freeCopy);
    this->manager->ReleaseInstance(freeCopy);

    // The component alone: its object (the free copies' parent) stays, so only the manager's own
    // destruction step can end the free copy.
    engine::Destroy(this->manager);
    this->e.Step(1);
    EXPECT_FALSE(freeRef);
    EXPECT_TRUE(outA);
    EXPECT_TRUE(outB);
    EXPECT_TRUE(outA->activeSelf());
}

// A template destroyed and another built in its memory: the pool is keyed by address, so only
// the template's liveness tells the two apart.
TYPED_TEST(PoolManagerFixture, ANewTemplateAtADestroyedTemplatesAddressGetsItsOwnCopies) {
    SceneObject* parked = this->Get();
    Ref<SceneObject> parkedRef(parked);
    Ref<SceneObject> out(this->Get());
    this->manager->ReleaseInstance(parked);

    SceneObject* place = this->prefab.get();
    place->~SceneObject();
    new (place) SceneObject("Other");
    place->AddComponent<Marker>()->id = 9;

    SceneObject* copy = this->Get();
    ASSERT_NE(copy, nullptr) << "a live template gets a copy";
    EXPECT_NE(copy, parkedRef.get()) << "the old template's parked copy is not handed out";
    ASSERT_NE(copy->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Marker>()->id, 9);

    // The old template's copy that was out comes back: it does not join the new template's pool.
    this->manager->ReleaseInstance(out.get());
    this->manager->ReleaseInstance(copy);
    EXPECT_EQ(this->Get(), copy);
    this->e.Step(1);
    EXPECT_FALSE(parkedRef) << "the old template's free copies are destroyed";
    EXPECT_FALSE(out);
}

TEST(PoolManagerCopies, ManagersCreateBeforeEveryOtherComponentOfTheScene) {
    engine::Engine e;
    struct Probe : engine::Behaviour {
        PoolManager* game = nullptr;
        Tovra::PoolManager* library = nullptr;
        void Awake() override {
            game = PoolManager::instance.get();
            library = Tovra::PoolManager::instance.get();
        }
    };
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::make_unique<SceneObject>("User"));
    Probe* probe = roots.back()->AddComponent<Probe>();
    roots.push_back(std::make_unique<SceneObject>("Pools"));
    auto* game = roots.back()->AddComponent<PoolManager>();
    auto* library = roots.back()->AddComponent<Tovra::PoolManager>();
    e.scene().Load(std::move(roots));
    EXPECT_EQ(probe->game, game);
    EXPECT_EQ(probe->library, library);
}

TEST(PoolManagerCopies, SecondManagerOnlyTheLibraryCopyRemoves) {
    engine::Engine e;
    auto* game = e.scene().CreateObject("Pools")->AddComponent<PoolManager>();
    auto* library = e.scene().CreateObject("LibPools")->AddComponent<Tovra::PoolManager>();
    Ref<PoolManager> gameDup(e.scene().CreateObject("Pools2")->AddComponent<PoolManager>());
    Ref<Tovra::PoolManager> libraryDup(
        e.scene().CreateObject("LibPools2")->AddComponent<Tovra::PoolManager>());
    e.Step(1);
    EXPECT_TRUE(gameDup);
    EXPECT_FALSE(libraryDup);
    EXPECT_EQ(PoolManager::instance.get(), game);
    EXPECT_EQ(Tovra::PoolManager::instance.get(), library);
}

TEST(PoolManagerCopies, AutoReleaseReturnsToTheManagerOfItsOwnCopy) {
    engine::Engine e;
    auto* game = e.scene().CreateObject("Pools")->AddComponent<PoolManager>();
    auto* library = e.scene().CreateObject("LibPools")->AddComponent<Tovra::PoolManager>();
    auto prefab = std::make_unique<SceneObject>("Effect");
    prefab->AddComponent<Tovra::PoolInstanceAutoDestroy>()->delayTime = 0.5f;
    SceneObject* fromGame = game->GetInstance(prefab.get());
    SceneObject* fromLibrary = library->GetInstance(prefab.get());
    e.Step(40, 0.05f);
    EXPECT_TRUE(fromGame->activeSelf()) << "the library component releases to the library manager only";
    EXPECT_FALSE(fromLibrary->activeSelf());
    EXPECT_EQ(fromLibrary->parentObject(), &library->sceneObject());
}

}  // namespace
