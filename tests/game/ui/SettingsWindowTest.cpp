// The shipped settings window: it opens showing the stored settings, its sliders set the volumes
// at once, its toggle flips the camera-shake comfort setting and says which way it is, and CLOSE
// writes everything under the settings' own keys, leaving the player record as it was. The main
// menu's pieces never overlap on the screen shapes a phone or a desktop window gives.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiRect.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundSettings.h"
#include "game/camera/CameraShakeSettings.h"
#include "game/race/User.h"
#include "game/ui/tovra/TovraWindow.h"
#include "support/GameDataFolder.h"

namespace {

using Tovra::TovraWindowState;
constexpr float DT = 1.0f / 60;

struct SettingsWindow : ::testing::Test {
    // Declared before the engine, so it is constructed first and destroyed last, covering the
    // engine's whole lifetime.
    test::GameDataFolder data;
    engine::Engine engine;
    engine::AssetDatabase& db = engine::AssetDatabase::Get();
    engine::SceneObject* copy = nullptr;
    Tovra::TovraWindow* window = nullptr;

    // The settings are stored before the window is copied from its template, so it finds them when
    // it opens. The two volumes differ, which would expose sliders wired to each other's setting,
    // and the player record has a known value to compare with later.
    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        db.SetRoot(GR_ASSETS_DIR);
        db.ClearErrors();
        engine::KeyValueStore::SetString(User::STORE_KEY, R"({"coins":7})");
        SoundSettings{0.25f, 0.75f}.Store();
        CameraShakeSettings{false}.Store();
        engine.scene().CreateObject("SoundManager")->AddComponent<SoundManager>();
        auto* screen = engine.scene().CreateObject("Canvas");
        // Comes before transform() is handed to Instantiate as the parent, so the window hangs
        // under a UiRect.
        screen->UseTransform<engine::UiRect>();
        screen->AddComponent<engine::Canvas>();
        const engine::SceneObject* tmpl = db.LoadTemplate("templates/windows/settings.json");
        ASSERT_NE(tmpl, nullptr);
        copy = engine::Instantiate(*tmpl, &screen->transform());
        window = copy->GetComponent<Tovra::TovraWindow>();
        ASSERT_NE(window, nullptr);
        // Runs one frame so the new components are updated before a test opens the window.
        engine.Step(1, DT);
    }
    /// The component on the copy's descendant at `path` (object names, "/" between).
    template <class T>
    T& Find(std::string_view path) {
        engine::Transform* t = &copy->transform();
        while (t && !path.empty()) {
            // Takes one name per turn: "Panel/Sound Row/Slider" looks up "Panel", then "Sound
            // Row", then "Slider". A missing child makes t null and ends the loop; an empty path
            // stays on the copy itself.
            const size_t slash = path.find('/');
            t = t->FindChild(path.substr(0, slash));
            // The last name has no slash and must empty the path. Without this case npos + 1 would
            // wrap to 0 and the same name would be looked up again.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        T* c = t ? t->sceneObject().GetComponent<T>() : nullptr;
        // A returned reference cannot express "not found", and fatal assertions need a void
        // function, so a wrong path ends the test by exception.
        if (!c) throw std::runtime_error("nothing at the path");
        return *c;
    }
    // The animation lasts 1 / speed seconds. With a speed of 2 that is 0.5 s or about 30 frames;
    // the two extra frames cover the fraction lost in the cast and the frame in which the state
    // changes.
    void Settle() { engine.Step(static_cast<int>(1.0f / window->windowAnimation()->speed / DT) + 2, DT); }
};

TEST_F(SettingsWindow, ShowsTheStoredSettingsAppliesThemAndSavesThemUnderTheirOwnKeys) {
    // Keeps the exact stored text, so the later comparison detects a rewritten record even if its
    // meaning were the same.
    const std::string record = engine::KeyValueStore::GetString(User::STORE_KEY);
    window->Open();
    Settle();
    ASSERT_EQ(window->state(), TovraWindowState::Opened);
    // These references are used again after the window has been closed and reopened, which relies
    // on closing keeping the window's objects alive.
    auto& sound = Find<engine::Slider>("Panel/Sound Row/Slider");
    auto& music = Find<engine::Slider>("Panel/Music Row/Slider");
    auto& shakeLabel = Find<engine::TextLabel>("Panel/Camera Shake Button/Label");
    auto& shakeButton = Find<engine::Button>("Panel/Camera Shake Button");
    EXPECT_FLOAT_EQ(sound.normalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(music.normalizedValue(), 0.75f);
    EXPECT_EQ(shakeLabel.text, "CAMERA SHAKE: OFF");
    EXPECT_TRUE(sound.interactable && music.interactable);

    sound.SetNormalizedValue(0.5f);
    // Zero is the edge case: it has to be stored and read back as a real volume, not mistaken for
    // a setting that is absent.
    music.SetNormalizedValue(0.0f);
    EXPECT_FLOAT_EQ(engine::Audio::soundVolume(), 0.5f) << "applied at once";
    EXPECT_FLOAT_EQ(engine::Audio::musicVolume(), 0.0f);

    shakeButton.Click();
    EXPECT_EQ(shakeLabel.text, "CAMERA SHAKE: ON");
    // The toggle's new value can already be loaded before CLOSE is clicked.
    EXPECT_TRUE(CameraShakeSettings::Load().enabled);

    Find<engine::Button>("Panel/Close Button").Click();
    // The state reads Closed only once the closing animation has run out.
    Settle();
    EXPECT_EQ(window->state(), TovraWindowState::Closed);

    // What CLOSE wrote survives a reload of the store from disk.
    engine::KeyValueStore::Reload();
    EXPECT_FLOAT_EQ(SoundSettings::Load().sound, 0.5f);
    EXPECT_FLOAT_EQ(SoundSettings::Load().music, 0.0f);
    EXPECT_TRUE(CameraShakeSettings::Load().enabled);
    // The volumes and the shake setting share the store with the player record, so saving them
    // must leave that key's text untouched.
    EXPECT_EQ(engine::KeyValueStore::GetString(User::STORE_KEY), record);

    // Opened again, it shows the new state, and the toggle goes back the other way.
    window->Open();
    Settle();
    EXPECT_FLOAT_EQ(sound.normalizedValue(), 0.5f);
    EXPECT_EQ(shakeLabel.text, "CAMERA SHAKE: ON");
    shakeButton.Click();
    EXPECT_EQ(shakeLabel.text, "CAMERA SHAKE: OFF");
    EXPECT_FALSE(CameraShakeSettings::Load().enabled);
}

// Builds its own engine and canvas instead of using the fixture, since it needs a fresh copy of
// the menu for each screen size.
TEST(MainMenuLayout, ItsPiecesStayApartAndOnScreenOnPhonesAndDesktops) {
    engine::Engine engine;
    auto& db = engine::AssetDatabase::Get();
    db.SetRoot(GR_ASSETS_DIR);
    const engine::SceneObject* tmpl = db.LoadTemplate("templates/windows/mainMenu.json");
    ASSERT_NE(tmpl, nullptr);
    // The first two sizes have the same 9:16 shape at different resolutions, which checks scaling;
    // the third is landscape, where pieces stacked vertically have the least height.
    for (auto [w, h] : std::array<std::pair<int, int>, 3>{{{1080, 1920}, {720, 1280}, {1920, 1080}}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetSize(w, h);
        auto* screen = engine.scene().CreateObject("Canvas");
        screen->UseTransform<engine::UiRect>();
        screen->AddComponent<engine::Canvas>();
        engine::SceneObject* copy = engine::Instantiate(*tmpl, &screen->transform());
        engine.Step(1, DT);
        // Measured after a frame has run, and in the same canvas space as the pieces, so the edges
        // can be compared directly.
        const engine::Rect whole = dynamic_cast<engine::UiRect&>(copy->transform()).CanvasRect();
        // The visible pieces: the window's direct children that draw something.
        std::vector<std::pair<std::string, engine::Rect>> pieces;
        for (int i = 0; i < copy->transform().childCount(); ++i) {
            engine::Transform* child = copy->transform().GetChild(i);
            // Children without an Image on their own object are skipped, so an invisible container
            // cannot count as overlapping the pieces.
            if (child->sceneObject().GetComponent<engine::Image>())
                pieces.emplace_back(child->sceneObject().name,
                                    dynamic_cast<engine::UiRect&>(*child).CanvasRect());
        }
        // Guards against an empty pass: with no pieces collected, the loops below would check
        // nothing and succeed.
        ASSERT_GE(pieces.size(), 4u);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const engine::Rect& a = pieces[i].second;
            EXPECT_GE(a.min.x, whole.min.x) << pieces[i].first;
            EXPECT_GE(a.min.y, whole.min.y) << pieces[i].first;
            EXPECT_LE(a.max().x, whole.max().x) << pieces[i].first;
            EXPECT_LE(a.max().y, whole.max().y) << pieces[i].first;
            // Starting at i + 1 tests each pair once and keeps a piece from being compared with
            // itself.
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                const engine::Rect& b = pieces[j].second;
                // Two rectangles are apart if a gap separates them on either axis. Touching edges
                // count as apart: x from 0 to 100 beside x from 100 to 200 passes.
                const bool apart = a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y ||
                                   b.max().y <= a.min.y;
                EXPECT_TRUE(apart) << pieces[i].first << " overlaps " << pieces[j].first;
            }
        }
        // The canvas is destroyed and a frame run before the next size is set, so each size is
        // measured with its own copy.
        engine::Destroy(screen);
        engine.Step(1, DT);
    }
    // The screen size is global state, so it goes back to the portrait size that the fixture above
    // also uses.
    engine::Screen::SetSize(1080, 1920);
}

}  // namespace
