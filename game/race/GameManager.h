// The race manager: runs one level run at a time. It creates the level from its template, finds
// the two racers and the four lane markers, starts the race when the player asks, measures both
// racers' progress every frame, decides the race once, and ends it with the win or fail window.
// It counts coins and is the only user of the player record (User). What a level must hold for
// it is the level contract (game/race/LevelLayout.h).
#pragma once

#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "game/common/SceneSingleton.h"

namespace engine {
class SceneObject;
class Slider;
class TextLabel;
class Transform;
template <class T>
class TypeInfo;
}  // namespace engine
namespace Tovra {
class TovraWindow;
}
class Character;
struct LevelLayout;
class NumberText;
class TransformSmoothFollower;

class GameManager : public SceneSingleton<GameManager> {
public:
    engine::Ref<Tovra::TovraWindow> windowMainMenu;
    engine::Ref<Tovra::TovraWindow> windowGameplay;
    engine::Ref<Tovra::TovraWindow> subWindowProgress;
    engine::Ref<Tovra::TovraWindow> failWindow;
    engine::Ref<Tovra::TovraWindow> winWindow;
    engine::Ref<Character> player;
    engine::Ref<Character> ai;
    /// Moves the camera rig; its target becomes the player on every level load.
    engine::Ref<TransformSmoothFollower> cameraFollower;
    int pickedUpCoins = 0;
    /// Counts towards the record's coin total.
    engine::Ref<NumberText> coinText;
    /// Level number n (from 1) is entry n - 1; a level's template is built when it is first loaded.
    std::vector<engine::TemplateRef> levels;
    engine::Ref<engine::SceneObject> currentLevel;
    engine::Ref<engine::Transform> playerBeginPosition;
    engine::Ref<engine::Transform> playerEndPosition;
    engine::Ref<engine::Transform> aiBeginPosition;
    engine::Ref<engine::Transform> aiEndPosition;
    float playerProgress = 0;
    float aiProgress = 0;
    engine::Ref<engine::Slider> playerProgressSlider;
    engine::Ref<engine::Slider> aiProgressSlider;
    /// The player's place, "1" or "2" (a tie shows "1").
    engine::Ref<engine::TextLabel> playerProgressPlaceText;
    /// The coin line of the win window.
    engine::Ref<engine::TextLabel> finishWindowText;
    /// The race HUD's level label: "LEVEL n" for the level loaded.
    engine::Ref<engine::TextLabel> levelText;
    /// A line of the win window shown (its object active) only when the level won is the last
    /// one listed; the levels after it replay the last.
    engine::Ref<engine::TextLabel> everyLevelText;
    bool raceFinished = false;
    float winWindowOpenDelay = 1.25f;
    /// Level loaded on the first frame instead of the stored one; 0 or less: the stored one.
    int forceLevel = 1;
    /// Number (from 1) of the loaded level.
    int currentLevelIdx = 0;
    engine::EventList<> onGameStarted;

    /// A tool's choice of levels and forced level (the simulator's --level and --level-file):
    /// every race manager adopts it in Start, before loading its first level, so the scene reload
    /// of Restart() keeps playing what the tool chose. Stays until ClearLevelOverride().
    static void OverrideLevels(std::vector<engine::TemplateRef> levels, int forcedLevel);
    static void ClearLevelOverride();

    void LoadLevel(int lvl);
    /// Starts the race; a level that lacks a piece of its contract does not start.
    void StartGame();
    void NextLevel();
    void Restart();
    void Quit();
    void StopCharacters();
    /// Ends the player's run as won; a call for the opponent does nothing.
    void Finished(Character* character);
    /// Counts one coin (whoever touched it) and destroys the coin.
    void CoinPickedUp(engine::SceneObject* coin);
    void AddPickedUpCoin(int count);
    /// Inverse interpolation of the racer's world z between the markers, in [0, 1]; 0 without a
    /// racer or when both markers share their z.
    float GetProgress(const Character* character, const engine::Transform* begin,
                      const engine::Transform* end) const;

    /// Whether the player input is enabled, as last set here.
    bool inputEnabled() const { return m_inputEnabled; }

    static void Reflect(engine::TypeInfo<GameManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// Wires in the racers and markers of a level (all null: nothing of any level).
    void Wire(const LevelLayout& layout);
    void UpdateProgress();
    void StartCharacter();
    void Failed();
    void BonusBegin();
    void UpdateCoinsText();
    void DebugInput();
    void SetInputEnabled(bool enabled);
    void ReleaseAllBullets();

    bool m_inputEnabled = false;
    /// The loaded level holds both racers and the four markers.
    bool m_levelReady = false;
    /// Saves the record when the window is closed, as Quit() does.
    int m_exitListener = 0;
};
