#include "game/race/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Reflect.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "game/audio/SoundManager.h"
#include "game/camera/CameraManager.h"
#include "game/camera/TransformSmoothFollower.h"
#include "game/characters/Character.h"
#include "game/characters/InputManager.h"
#include "game/common/PoolManager.h"
#include "game/race/LevelLayout.h"
#include "game/race/LevelValidator.h"
#include "game/race/User.h"
#include "game/shooting/Bullet.h"
#include "game/ui/CoinCountUp.h"
#include "game/ui/NumberText.h"
#include "game/ui/tovra/TovraWindow.h"
#include "game/world/EffectManager.h"

using engine::Analytics;
using engine::ProgressionStatus;

void GameManager::Reflect(engine::TypeInfo<GameManager>& t) {
    t.Field("windowMainMenu", &GameManager::windowMainMenu)
        .Field("windowGameplay", &GameManager::windowGameplay)
        .Field("subWindowProgress", &GameManager::subWindowProgress)
        .Field("failWindow", &GameManager::failWindow)
        .Field("winWindow", &GameManager::winWindow)
        .Field("player", &GameManager::player)
        .Field("ai", &GameManager::ai)
        .Field("cameraFollower", &GameManager::cameraFollower)
        .Field("pickedUpCoins", &GameManager::pickedUpCoins)
        .Field("coinText", &GameManager::coinText)
        .Field("levels", &GameManager::levels)
        .Field("currentLevel", &GameManager::currentLevel)
        .Field("playerBeginPosition", &GameManager::playerBeginPosition)
        .Field("playerEndPosition", &GameManager::playerEndPosition)
        .Field("aiBeginPosition", &GameManager::aiBeginPosition)
        .Field("aiEndPosition", &GameManager::aiEndPosition)
        .Field("playerProgress", &GameManager::playerProgress)
        .Field("aiProgress", &GameManager::aiProgress)
        .Field("playerProgressSlider", &GameManager::playerProgressSlider)
        .Field("aiProgressSlider", &GameManager::aiProgressSlider)
        .Field("playerProgressPlaceText", &GameManager::playerProgressPlaceText)
        .Field("finishWindowText", &GameManager::finishWindowText)
        .Field("levelText", &GameManager::levelText)
        .Field("everyLevelText", &GameManager::everyLevelText)
        .Field("raceFinished", &GameManager::raceFinished)
        .Field("winWindowOpenDelay", &GameManager::winWindowOpenDelay)
        .Field("forceLevel", &GameManager::forceLevel)
        .Field("currentLevelIdx", &GameManager::currentLevelIdx)
        .Field("onGameStarted", &GameManager::onGameStarted)
        .Method("StartGame", &GameManager::StartGame)
        .Method("NextLevel", &GameManager::NextLevel)
        .Method("Restart", &GameManager::Restart)
        .Method("Quit", &GameManager::Quit)
        .Method("StopCharacters", &GameManager::StopCharacters)
        .Method("LoadLevel", &GameManager::LoadLevel)
        .Method("Finished", &GameManager::Finished)
        .Method("CoinPickedUp", &GameManager::CoinPickedUp)
        .Method("AddPickedUpCoin", &GameManager::AddPickedUpCoin);
}

GR_REGISTER_COMPONENT(GameManager);

namespace {
std::string LevelText(int level) {
    return "Level " + std::to_string(level);
}
// Coin totals stop at the ends of their 32-bit range: wrapping would turn the richest record
// into a deeply negative one.
struct LevelOverride {
    bool set = false;
    std::vector<engine::TemplateRef> levels;
    int forceLevel = 0;
};
LevelOverride& TheLevelOverride() {
    static LevelOverride o;
    return o;
}
int SaturatingAdd(int total, int count) {
    const int64_t sum = int64_t{total} + count;
    using Limits = std::numeric_limits<int>;
    return static_cast<int>(std::clamp<int64_t>(sum, Limits::min(), Limits::max()));
}
}  // namespace

void GameManager::Awake() {
    SceneSingleton<GameManager>::Awake();
    // Closing the window ends the game as the quit control does: the coins picked up so far
    // are saved (the level is not: only a finish advances it).
    m_exitListener = engine::Application::AddExitListener([] { User::HardSave(); });
}

void GameManager::OnDestroy() {
    SceneSingleton<GameManager>::OnDestroy();
    // Each Awake adds a listener, so without this a scene reload would leave the old one
    // registered beside the new one.
    engine::Application::RemoveExitListener(m_exitListener);
    m_exitListener = 0;
}

void GameManager::OverrideLevels(std::vector<engine::TemplateRef> levels, int forcedLevel) {
    TheLevelOverride() = {true, std::move(levels), forcedLevel};
}

void GameManager::ClearLevelOverride() {
    TheLevelOverride() = {};
}

void GameManager::Start() {
    if (const LevelOverride& o = TheLevelOverride(); o.set) {
        // Copied, not moved out, because the manager created by the next scene reload reads the
        // same override again.
        levels = o.levels;
        forceLevel = o.forceLevel;
    }
    UpdateCoinsText();  // the first access loads the record
    SetInputEnabled(false);
    currentLevelIdx = User::instance().currentLevel;
    engine::Log::Info("Current level: " + std::to_string(currentLevelIdx));
    // With forceLevel 3 level 3 is loaded whatever the record says; with 0 the record's level is.
    // LoadLevel then replaces currentLevelIdx by the number it settles on.
    LoadLevel(forceLevel >= 1 ? forceLevel : currentLevelIdx);
    Analytics::Initialize();
}

void GameManager::LoadLevel(int lvl) {
    ReleaseAllBullets();
    if (levels.empty()) {
        engine::Log::Error("GameManager: no levels to load");
        return;
    }
    const int n = lvl < 1 ? 1 : std::min(lvl, static_cast<int>(levels.size()));
    if (currentLevel) {
        // A control's click (NEXT LEVEL) runs before the frame's physics steps, and destruction
        // waits for the frame's end: switched off now, the old level's bodies and racers take no
        // part in those steps.
        currentLevel->SetActive(false);
        engine::Destroy(currentLevel.get());
    }
    currentLevelIdx = n;
    if (levelText) levelText->text = "LEVEL " + std::to_string(n);
    // Nothing of the old level may stay wired in, whether or not the new one loads.
    m_levelReady = false;
    Wire({});
    const engine::SceneObject* levelTemplate = levels[n - 1].get();
    if (!levelTemplate) {
        engine::Log::Error("GameManager: level " + std::to_string(n) + " has no template");
        currentLevel.reset();
        return;
    }
    // The same check the tests and the level file option run: a level that cannot be raced is
    // shown (so the designer sees it) but nothing of it is wired in and it does not start.
    // (Levels built in code, by tests and tools, are their builder's business.)
    const bool fromContent = !engine::AssetDatabase::Get().TemplatePath(levelTemplate).empty();
    const std::vector<std::string> problems =
        fromContent ? LevelValidator::CheckTemplate(*levelTemplate) : std::vector<std::string>{};
    for (const std::string& p : problems) engine::AssetDatabase::Get().ReportError(p);
    if (!problems.empty() && LevelValidator::HoldsSceneParts(*levelTemplate)) {
        // Made, its race manager would load the level again (for ever) and its other managers
        // would take the scene over: such a level is not even shown.
        engine::Log::Error("GameManager: level '" + levelTemplate->name +
                           "' holds parts of the game scene (above); it is not loaded");
        currentLevel.reset();
        return;
    }
    currentLevel = engine::Instantiate(*levelTemplate);
    engine::SceneObject& level = *currentLevel;

    const LevelLayout layout = LevelLayout::Find(level);
    Wire(layout);

    if (cameraFollower) cameraFollower->target = player ? &player->transform() : nullptr;

    raceFinished = false;
    if (CameraManager::instance) CameraManager::instance->SetView(ViewType::GamePlayView);
    if (player) player->win = false;
    if (ai) ai->win = false;
    SetInputEnabled(false);
    engine::Log::Info("Level '" + level.name + "' loaded!");

    const std::string missing = layout.Missing();
    m_levelReady = missing.empty() && problems.empty();
    if (!missing.empty())
        engine::Log::Error("GameManager: level '" + level.name + "' lacks " + missing +
                           "; it does not start");
    else if (!problems.empty())
        engine::Log::Error("GameManager: level '" + level.name +
                           "' breaks the level rules (above); it does not start");
    if (!m_levelReady) {
        // Nothing of a refused level takes part in the race (the simulator reads this as a level
        // that does not start).
        Wire({});
    }
}

void GameManager::Wire(const LevelLayout& layout) {
    player = layout.player;
    ai = layout.ai;
    playerBeginPosition = layout.playerBegin;
    playerEndPosition = layout.playerEnd;
    aiBeginPosition = layout.aiBegin;
    aiEndPosition = layout.aiEnd;
}

void GameManager::StartGame() {
    if (!m_levelReady) {
        engine::Log::Error("GameManager: level " + std::to_string(currentLevelIdx) +
                           " is incomplete and does not start");
        return;
    }
    Analytics::ProgressionEvent(ProgressionStatus::Start, LevelText(currentLevelIdx));
    SetInputEnabled(true);
    // Only the run's own count starts again; the total in the player record is kept.
    pickedUpCoins = 0;
    if (windowMainMenu) windowMainMenu->Close();
    if (windowGameplay) windowGameplay->Open();
    if (subWindowProgress) subWindowProgress->Open();
    StartCharacter();
    SoundManager::PlayCue(SoundCue::Start);
    // Listeners are called last, when input is on, the windows have been switched and the racers
    // are moving.
    onGameStarted.Invoke();
}

void GameManager::StartCharacter() {
    SetInputEnabled(true);
    // Set at every start, since each level load brings a new player object.
    if (InputManager::instance) InputManager::instance->controlledCharacter = player;
    if (player) player->moving = true;
    if (ai) ai->moving = true;
}

void GameManager::Update() {
    UpdateProgress();
    DebugInput();
}

// Refreshes the sliders and the place text in every frame, also after the race is decided; only
// the part below the raceFinished test runs once per level.
void GameManager::UpdateProgress() {
    playerProgress = GetProgress(player.get(), playerBeginPosition.get(), playerEndPosition.get());
    aiProgress = GetProgress(ai.get(), aiBeginPosition.get(), aiEndPosition.get());
    if (playerProgressSlider) playerProgressSlider->SetValue(playerProgress);
    if (aiProgressSlider) aiProgressSlider->SetValue(aiProgress);
    if (playerProgressPlaceText) playerProgressPlaceText->text = playerProgress < aiProgress ? "2" : "1";

    // Runs after the decision too: a window still opening is closed once it is fully open.
    if (playerProgress >= 1 && subWindowProgress &&
        subWindowProgress->state() == Tovra::TovraWindowState::Opened)
        subWindowProgress->Close();

    if (raceFinished) return;
    // The rival must be strictly ahead. Progress stops at 1, so if both reach their end markers
    // within the same frame it is 1 against 1 and the player wins; 1 against 0.98 is a loss.
    if (aiProgress >= 1 && aiProgress > playerProgress) {
        raceFinished = true;
        Failed();
    } else if (playerProgress >= 1) {
        raceFinished = true;
        BonusBegin();
    }
}

float GameManager::GetProgress(const Character* character, const engine::Transform* begin,
                               const engine::Transform* end) const {
    if (!character || !begin || !end) return 0;
    // Only z counts. With markers at z 10 and 110, a racer at z 35 has progress 0.25; a lane
    // running the other way, from 110 to 10, gives 0.25 at z 85.
    return engine::InverseLerp(begin->position().z, end->position().z, character->transform().position().z);
}

// Reaching the end marker first does not stop anyone: the racers keep moving and input stays on
// until Finished ends the run.
void GameManager::BonusBegin() {
    if (CameraManager::instance) CameraManager::instance->SetView(ViewType::BonusView);
}

// Ends the run at once in the opponent's favour. The level number is neither advanced nor saved,
// so the record still names the level it held before.
void GameManager::Failed() {
    Analytics::ProgressionEvent(ProgressionStatus::Fail, LevelText(currentLevelIdx));
    SoundManager::PlayCue(SoundCue::Lose);
    if (failWindow) failWindow->Open();
    if (player) player->moving = false;
    if (ai) {
        ai->moving = false;
        ai->win = true;
        ai->falled = false;
        ai->Win();
    }
    SetInputEnabled(false);
}

void GameManager::Finished(Character* character) {
    if (!character || character != player.get()) return;
    Analytics::ProgressionEvent(ProgressionStatus::Complete, LevelText(currentLevelIdx));
    player->moving = false;
    if (ai) ai->moving = false;
    if (finishWindowText) {
        // One line; a counter beside the label counts the number up once the window is up.
        finishWindowText->text = CoinCountUp::Text(pickedUpCoins);
        if (CoinCountUp* count = finishWindowText->GetComponent<CoinCountUp>()) count->CountTo(pickedUpCoins);
    }
    if (everyLevelText)
        everyLevelText->sceneObject().SetActive(currentLevelIdx >= static_cast<int>(levels.size()));
    SoundManager::PlayCue(SoundCue::Win);
    if (winWindow) winWindow->Open(winWindowOpenDelay);
    character->Win();
    SetInputEnabled(false);
    currentLevelIdx += 1;
    User::instance().currentLevel = currentLevelIdx;
    User::HardSave();
}

// Relies on Finished having advanced currentLevelIdx; called without that, it replays the same
// level. The load must come first, because StartGame tests the m_levelReady it sets. If the new
// level is refused, StartGame logs that and leaves input off.
void GameManager::NextLevel() {
    LoadLevel(currentLevelIdx);
    StartGame();
}

void GameManager::Restart() {
    Analytics::ProgressionEvent(ProgressionStatus::Undefined, "Restart " + LevelText(currentLevelIdx));
    User::HardSave();
    // Nothing is reset by hand here: the reloaded scene's manager chooses its level again in
    // Start.
    engine::SceneManager::LoadScene(0);
}

void GameManager::Quit() {
    User::HardSave();
    engine::Application::Quit();
}

// Clears the moving flags only; input, windows and the race decision stay as they are.
void GameManager::StopCharacters() {
    if (player) player->moving = false;
    if (ai) ai->moving = false;
}

void GameManager::CoinPickedUp(engine::SceneObject* coin) {
    SoundManager::PlayCue(SoundCue::Coin);
    AddPickedUpCoin(1);
    // A null coin is still counted and heard; there is just no object to pop or destroy.
    if (!coin) return;
    EffectManager::Spawn(EffectType::CoinPop, coin->transform().position());  // a pop where it was
    engine::Destroy(coin);
}

void GameManager::AddPickedUpCoin(int count) {
    Analytics::DesignEvent("CoinPickUp", static_cast<float>(count));
    // The run's count and the record's total are limited separately, so one can stand at its limit
    // while the other still changes. Nothing is saved here; HardSave is called when a run is
    // finished, on restart and on exit.
    pickedUpCoins = SaturatingAdd(pickedUpCoins, count);
    User::instance().coins = SaturatingAdd(User::instance().coins, count);
    UpdateCoinsText();
}

void GameManager::UpdateCoinsText() {
    // Reads the total from the record, so a debug nudge of the display lasts only until the next
    // coin.
    const int coins = User::instance().coins;
    if (coinText) coinText->SetValue(coins);
}

// Development builds only: hold Down to stop the player and push it back, Up to drive again,
// W / S to nudge the coin display (the record is unchanged).
void GameManager::DebugInput() {
    if (!engine::Application::isEditor()) return;
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKey(KeyCode::DownArrow) && player) {
        player->moving = false;
        if (engine::Rigidbody* body = player->rigidbody()) body->SetVelocity({0, 0, -1.5f});
    }
    if (Input::GetKeyDown(KeyCode::UpArrow) && player) player->moving = true;
    if (coinText) {
        if (Input::GetKeyDown(KeyCode::W)) coinText->SetValue(coinText->value() + 1);
        if (Input::GetKeyDown(KeyCode::S)) coinText->SetValue(coinText->value() - 1);
    }
}

void GameManager::SetInputEnabled(bool enabled) {
    // Remembered even when there is no InputManager, so inputEnabled() reports what was last asked
    // for.
    m_inputEnabled = enabled;
    if (InputManager::instance) InputManager::instance->SetEnabled(enabled);
}

// Bullets in flight belong to the scene, not to the level: without this they would fly on into
// the next level and hit its targets.
void GameManager::ReleaseAllBullets() {
    PoolManager* pools = PoolManager::instance.get();
    engine::Scene* scene = sceneObject().scene();
    if (!pools || !scene) return;
    // Bullets go back to the pool instead of being destroyed. Without a pool manager or a scene
    // they are left alone.
    for (Bullet* bullet : scene->FindObjectsOfType<Bullet>()) pools->ReleaseInstance(&bullet->sceneObject());
}
