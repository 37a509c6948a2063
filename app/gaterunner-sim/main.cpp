// The game without a window: plays a scene frame by frame with scripted input (nobody, the
// bot, or a recording), takes screenshots, and prints a one-line JSON summary. Same seed,
// content and input: same run, to the bit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BotPlayer.h"
#include "InputRecording.h"
#include "PlayerProfiles.h"
#include "ProcessEnd.h"
#include "RaceStats.h"
#include "RunReport.h"
#include "SimOptions.h"
#include "SimPlayer.h"
#include "StartControl.h"
#include "ThrowawayDataFolder.h"
#include "engine/audio/Audio.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/StartScene.h"
#include "engine/render/Renderer.h"
#include "engine/services/DataFolder.h"
#include "engine/services/DataFolderLock.h"
#include "engine/services/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "game/bonus/BonusPoint.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: LeakSanitizer's exit-time scan crashes now and then on the GL driver's
// worker threads; AddressSanitizer itself stays on.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

namespace fs = std::filesystem;

/// Seconds a decided run goes on, so its last picture shows the end window.
constexpr float AFTER_DECISION = 2.0f;
/// Real seconds per game second of the limit after which a run stops anyway (a game paused
/// with time scale 0 would otherwise never reach it).
constexpr float REAL_TIME_CAP = 20.0f;

/// A race in which neither racer's z changed by more than STALL_DISTANCE (metres) for
/// STALL_SECONDS of game time, undecided and with no input left to come, can no longer change.
constexpr float STALL_DISTANCE = 0.05f;
constexpr float STALL_SECONDS = 10.0f;

/// Exit code of a run that could not keep something it was asked to write (the player record,
/// the recording, a picture), or whose data folder another game is using.
constexpr int WRITE_FAILED = 3;
/// How long a run waits for another game to let go of the data folder.
constexpr double LOCK_WAIT_SECONDS = 10;

bool IsUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

/// JSON text for the terminal; paths from the command line may hold any bytes.
std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// Points of the level's bonus wheel knocked out so far (a knocked-out point ends inactive).
int BonusPointsHit(const GameManager* gm) {
    const engine::SceneObject* level = gm ? gm->currentLevel.get() : nullptr;
    if (!level) return 0;
    int hit = 0;
    for (const BonusPoint* p : level->GetComponentsInChildren<BonusPoint>(true)) hit += p->wasHit() ? 1 : 0;
    return hit;
}

int BadUsage(const std::string& message) {
    std::fprintf(stderr, "gaterunner-sim: %s\n", message.c_str());
    return 2;
}

/// A replay runs with the recorded settings; an option that says otherwise is a mistake.
std::string AdoptRecording(SimOptions& o, const InputRecording& r, const std::string& defaultScene) {
    auto differs = [](const char* option) {
        return std::string(option) + " differs from the recording (leave it out to replay it)";
    };
    if (!o.scene.empty() && o.scene != r.scene) return differs("--scene");
    if (o.level != 0 && o.level != r.level) return differs("--level");
    if (!o.levelFile.empty() && o.levelFile != r.levelFile) return differs("--level-file");
    if (o.seedGiven && o.seed != r.seed) return differs("--seed");
    if (o.dtGiven && o.dt != r.dt) return differs("--dt");
    if (o.sizeGiven && (o.width != r.width || o.height != r.height)) return differs("--size");
    if (o.start) return "--start: the recording holds the start press";
    o.scene = r.scene.empty() ? defaultScene : r.scene;
    o.level = r.level;
    o.levelFile = r.levelFile;
    o.seed = r.seed;
    o.dt = r.dt;
    o.width = r.width;
    o.height = r.height;
    if (!o.secondsGiven && o.frames == 0) o.frames = r.frames;  // as long as the recorded run
    return "";
}

std::string SeriesPath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return (fs::path(dir) / name).string();
}

bool EnsureParent(const std::string& file, std::string& error) {
    const fs::path parent = fs::path(file).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) error = "cannot create " + parent.string() + ": " + ec.message();
    return !ec;
}

/// The level --level asks for; the demo always plays the first (whatever the record says), the
/// others the scene's choice (0).
int LevelToPlay(const SimOptions& o) {
    if (o.level != 0) return o.level;
    return o.demo && o.levelFile.empty() ? 1 : 0;
}

/// The race manager's level list, for --level and --level-file. False when the level file does
/// not load (its errors are logged); `usage` says why the options cannot apply otherwise. `gm` is
/// the race manager it set the list of (null when the options ask for none or there is none).
bool ChooseLevel(engine::Scene& scene, const SimOptions& o, std::string& usage, GameManager*& gm) {
    usage.clear();
    gm = nullptr;
    if (LevelToPlay(o) == 0 && o.levelFile.empty()) return true;
    for (GameManager* g : scene.FindObjectsOfType<GameManager>()) gm = gm ? gm : g;
    if (!gm) {
        // The demo plays the first level of a race; a scene without one it plays as it is.
        if (o.level != 0 || !o.levelFile.empty()) usage = "the scene has no race to play a level in";
        return true;
    }
    if (!o.levelFile.empty()) {
        // Any file the user names; what it refers to resolves under the assets folder.
        engine::AssetDatabase& db = engine::AssetDatabase::Get();
        db.MountFile(o.levelFile, o.levelFile);
        const engine::SceneObject* level = db.LoadTemplate(o.levelFile);
        if (!level) return false;
        gm->levels = {engine::Ref<engine::SceneObject>(const_cast<engine::SceneObject*>(level))};
        gm->forceLevel = 1;
        return true;
    }
    if (LevelToPlay(o) > static_cast<int>(gm->levels.size()))
        usage = "--level " + std::to_string(o.level) + ": the scene has " +
                std::to_string(gm->levels.size()) + " level(s)";
    else
        gm->forceLevel = LevelToPlay(o);
    return true;
}

/// What ChooseLevel set in `gm` stays in force in the race managers to come (RESTART reloads the
/// scene).
void KeepLevelChoice(const GameManager* gm) {
    if (gm) GameManager::OverrideLevels(gm->levels, gm->forceLevel);
}

/// Whether the loaded level holds both racers and the four lane markers.
bool LevelReady(const GameManager& gm) {
    return gm.player && gm.ai && gm.playerBeginPosition && gm.playerEndPosition && gm.aiBeginPosition &&
           gm.aiEndPosition;
}

/// The summary of a run whose scene, or level file when one was given, cannot be played.
nlohmann::json ContentErrorSummary(const std::string& scene, const std::string& levelFile, int frames,
                                   const std::string& why = "") {
    const std::string& broken = levelFile.empty() ? scene : levelFile;
    std::fprintf(stderr, "gaterunner-sim: %s could not be played%s\n", broken.c_str(),
                 why.empty() ? ":" : (": " + why).c_str());
    for (const std::string& e : engine::ContentErrors()) std::fprintf(stderr, "  %s\n", e.c_str());
    nlohmann::json summary = {{"scene", scene}, {"frames", frames}, {"outcome", "content-error"}};
    if (!levelFile.empty()) summary["levelFile"] = levelFile;
    return summary;
}

/// Watches both racers' z while the race is undecided; stalled once neither has moved for long.
class StallWatch {
public:
    /// Called once a frame; `live` is false while nothing can stall (before the start, after the
    /// decision, while input is still to come).
    void Update(bool live, float playerZ, float aiZ, float now) {
        if (!live || std::abs(playerZ - m_playerZ) > STALL_DISTANCE ||
            std::abs(aiZ - m_aiZ) > STALL_DISTANCE || m_since < 0) {
            m_playerZ = playerZ;
            m_aiZ = aiZ;
            m_since = live ? now : -1.0f;
            return;
        }
        m_stalled = now - m_since >= STALL_SECONDS;
    }
    bool stalled() const { return m_stalled; }

private:
    float m_playerZ = 0, m_aiZ = 0;
    float m_since = -1;  // game time the racers have stood still since; < 0: not watching
    bool m_stalled = false;
};

}  // namespace

int main(int argc, char** argv) {
    SimOptions o;
    std::string error;
    if (!ParseSimOptions(argc, argv, o, error)) return BadUsage(error + " (see --help)");
    if (o.help) {
        std::puts(SimHelpText());
        return 0;
    }
    if (o.demo) o.start = true;
    if (!o.levelFile.empty()) {
        std::error_code ec;
        const fs::file_status status = fs::status(o.levelFile, ec);
        if (!fs::exists(status))
            return BadUsage("--level-file: '" + o.levelFile + "' does not exist (expected a level file)");
        if (fs::is_directory(status))
            return BadUsage("--level-file: '" + o.levelFile + "' is a folder (expected a level file)");
    }

    std::unique_ptr<SimPlayer> player;
    const std::string replayFile = o.ReplayFile();
    if (!replayFile.empty()) {
        InputRecording recording;
        if (!InputRecording::Load(replayFile, recording, error)) return BadUsage(error);
        error = AdoptRecording(o, recording, engine::DefaultScenePath());
        if (!error.empty()) return BadUsage(error);
        player = MakeReplayPlayer(std::move(recording));
    } else if (const PlayerProfile* profile = o.demo && o.player == "idle" ? FindPlayerProfile("expert") : o.BotProfile()) {
        player = MakeBot(*profile, o.dt, o.seed);
    }
    if (!player) player = MakeIdlePlayer();

    // The record lives in the data folder; everything that reads it resolves it from here. A run
    // is never the player's own game: without --data-dir (or, but for the demo, a folder named
    // by GATERUNNER_DATA_DIR) it keeps a throwaway record in a temporary folder.
    ThrowawayDataFolder throwaway;
    const char* namedFolder = std::getenv("GATERUNNER_DATA_DIR");
    if (!o.dataDir.empty()) {
        setenv("GATERUNNER_DATA_DIR", o.dataDir.c_str(), 1);
    } else if (o.demo || !namedFolder || !*namedFolder) {
        if (!throwaway.Create(error)) {
            std::fprintf(stderr, "gaterunner-sim: %s\n", error.c_str());
            return WRITE_FAILED;
        }
    }
    // A second game on the same record would save over what this one earns.
    if (!engine::DataFolderLock::Acquire(engine::DataFolder::Path(), LOCK_WAIT_SECONDS, error)) {
        std::fprintf(stderr, "gaterunner-sim: %s (waited %g s)\n", error.c_str(), LOCK_WAIT_SECONDS);
        return WRITE_FAILED;
    }
    if (!o.recordFile.empty() && (!IsUtf8(o.levelFile) || !IsUtf8(o.scene)))
        return BadUsage("--record: a recording cannot hold a scene or level path that is not UTF-8 text");
    for (const ScreenshotRequest& s : o.screenshots)
        if (!EnsureParent(s.file, error)) return BadUsage(error);
    if (!o.shotsDir.empty() && !EnsureParent((fs::path(o.shotsDir) / "x").string(), error))
        return BadUsage(error);
    if (!o.recordFile.empty() && !EnsureParent(o.recordFile, error)) return BadUsage(error);

    engine::HeadlessRunner::Options ro;
    ro.width = o.width;
    ro.height = o.height;
    ro.render = !o.screenshots.empty() || !o.shotsDir.empty();
    ro.drawEveryFrame = false;  // only the frames a picture is taken of
    engine::HeadlessRunner runner(ro);
    // Runs go faster than real time and are for tools: nothing is heard, so no sound is made.
    engine::Audio::SetOutput(engine::AudioOutput::None);
    // Screenshots are for people: smooth edges are worth the slower frames here.
    if (runner.rendering()) engine::Renderer::Get().SetOffscreenSamples(4);
    if (ro.render && !runner.rendering())
        engine::Log::Warning("No screenshots: headless rendering is not available on this machine");
    engine::Random::InitState(o.seed);

    const std::string scene = o.scene.empty() ? engine::DefaultScenePath() : o.scene;
    if (!engine::LoadStartScene(runner.engine(), scene)) {
        std::puts(Dump(ContentErrorSummary(scene, "", 0)).c_str());
        return 1;
    }
    GameManager* chosenIn = nullptr;
    if (!ChooseLevel(runner.scene(), o, error, chosenIn)) {
        std::puts(Dump(ContentErrorSummary(scene, o.levelFile, 0)).c_str());
        return 1;
    }
    if (!error.empty()) return BadUsage(error);
    KeepLevelChoice(chosenIn);

    InputRecording recording;
    recording.scene = scene;
    recording.levelFile = o.levelFile;
    recording.seed = o.seed;
    recording.dt = o.dt;
    recording.width = o.width;
    recording.height = o.height;
    int frame = 0;
    if (!o.recordFile.empty())
        runner.input().SetSampledListener([&](const std::vector<engine::InputEvent>& events) {
            for (const engine::InputEvent& e : events) recording.events.push_back({frame, e});
        });

    std::vector<std::string> shotsTaken;
    std::vector<std::string> failedWrites;
    auto shoot = [&](const std::string& path) {
        if (!runner.rendering()) return;
        if (runner.Screenshot(path))
            shotsTaken.push_back(path);
        else
            failedWrites.push_back("screenshot " + path);
    };
    std::vector<ScreenshotRequest> timed;
    for (const ScreenshotRequest& s : o.screenshots)
        if (!s.atEnd) timed.push_back(s);
    float nextSeriesShot = 0;

    bool pressedStart = false;
    bool started = false;  // the race has begun (whoever pressed start)
    int levelPlayed = 0;
    const engine::SceneObject* levelObject = nullptr;
    float decidedAt = -1;
    StallWatch stallWatch;
    RaceStats raceStats;
    float lastNow = 0;
    nlohmann::json stalledAt;  // where the racers stood when the race stalled, else null
    engine::UiModule& ui = runner.engine().GetModule<engine::UiModule>();
    while (true) {
        ++frame;
        player->BeforeFrame(runner, frame);
        runner.Step(1, o.dt);
        const float now = engine::Time::time();
        GameManager* gm = GameManager::instance.get();
        raceStats.Update(now, std::max(0.0f, now - lastNow));
        lastNow = now;

        if (frame == 1 && gm && !LevelReady(*gm)) {
            std::puts(Dump(ContentErrorSummary(scene, o.levelFile, frame,
                                               "the level lacks what a race needs (see the log above)"))
                          .c_str());
            return 1;
        }
        // The number of the level on the field; a won run counts on to the next one in place.
        if (gm && gm->currentLevel.get() != levelObject) {
            levelObject = gm->currentLevel.get();
            levelPlayed = gm->currentLevelIdx;
        }
        if (o.start && !pressedStart) {
            // Pressed now and released on the following frame, as a tap on the phone would be.
            engine::Vec2 pixel;
            if (engine::Button* b = FindStartControl(runner.scene()); b && PressPoint(ui, *b, pixel)) {
                runner.input().Tap(pixel, 1);
                pressedStart = true;
                engine::Log::Info("Pressed the start control '" + b->sceneObject().name + "'");
            }
        }
        if (gm && (gm->inputEnabled() || gm->raceFinished)) started = true;
        // A race begun again (RESTART reloads the scene, NEXT LEVEL loads the next) is waited for anew.
        if (RaceOutcome() == "running")
            decidedAt = -1;
        else if (decidedAt < 0)
            decidedAt = now;
        const bool racing = gm && gm->player && gm->ai && gm->inputEnabled() && !gm->raceFinished;
        // Both racers read in one world pass (the same values position() gives).
        if (racing) engine::Transform::BeginWorldPass();
        stallWatch.Update(racing && !player->InputPending(),
                          racing ? gm->player->transform().passPosition().z : 0,
                          racing ? gm->ai->transform().passPosition().z : 0, now);
        if (stallWatch.stalled()) {
            stalledAt = {{"player", gm->player->transform().position().z},
                         {"ai", gm->ai->transform().position().z}};
            engine::Log::Warning("The race is stalled: neither racer has moved for " +
                                 std::to_string(static_cast<int>(STALL_SECONDS)) + " s (player at z " +
                                 std::to_string(stalledAt["player"].get<float>()) + ", rival at z " +
                                 std::to_string(stalledAt["ai"].get<float>()) + "); the run ends");
            break;
        }

        for (auto it = timed.begin(); it != timed.end();)
            if (it->seconds <= now) {
                shoot(it->file);
                it = timed.erase(it);
            } else {
                ++it;
            }
        if (!o.shotsDir.empty() && now >= nextSeriesShot) {
            shoot(SeriesPath(o.shotsDir, frame));
            while (nextSeriesShot <= now) nextSeriesShot += o.shotEvery;
        }

        const bool timeStands = engine::Time::unscaledTime() >= REAL_TIME_CAP * std::max(o.seconds, 1.0f);
        if (timeStands)
            engine::Log::Warning("Game time stands (nearly) still; the run stops after " +
                                 std::to_string(engine::Time::unscaledTime()) + " real seconds");
        const bool limit = timeStands || now >= o.seconds || (o.frames > 0 && frame >= o.frames);
        const bool done =
            decidedAt >= 0 && now >= decidedAt + AFTER_DECISION && timed.empty() && !player->InputPending();
        if (limit || done) break;
    }
    for (const ScreenshotRequest& s : o.screenshots)
        if (s.atEnd) shoot(s.file);
    if (!o.shotsDir.empty() && (shotsTaken.empty() || shotsTaken.back() != SeriesPath(o.shotsDir, frame)))
        shoot(SeriesPath(o.shotsDir, frame));
    for (const ScreenshotRequest& s : timed)
        engine::Log::Warning("Screenshot " + s.file + " not taken: the run ended before " +
                             std::to_string(s.seconds) + " s");

    bool recordingLost = false;
    if (!o.recordFile.empty()) {
        recording.level = levelPlayed;
        recording.frames = frame;
        recordingLost = !recording.Save(o.recordFile, error);
        if (recordingLost) {
            engine::Log::Error(error);
            failedWrites.push_back("recording " + o.recordFile);
        }
    }
    if (engine::KeyValueStore::FailedSaves() > 0) failedWrites.push_back("player record");

    const GameManager* gm = GameManager::instance.get();
    nlohmann::json summary = {
        {"scene", scene},
        {"outcome", stalledAt.is_null() ? RaceOutcome() : std::string("stalled")},
        {"phase", RacePhase(started)},
        {"level", levelPlayed},
        {"seconds", engine::Time::time()},
        {"frames", runner.framesRun()},
        {"seed", o.seed},
        {"player", o.ReplayFile().empty() && o.demo ? std::string("bot") : o.player},
        {"started", started},
        {"pickedUpCoins", gm ? gm->pickedUpCoins : 0},
        {"progress", {{"player", gm ? gm->playerProgress : 0.0f}, {"ai", gm ? gm->aiProgress : 0.0f}}},
        {"shotsFired", gm && gm->player ? gm->player->shotsFired() : 0},
        {"bonusPointsHit", BonusPointsHit(gm)},
        {"record", StoredRecord()},
        {"screenshots", shotsTaken},
        {"stateHash", std::to_string(SceneHash(runner.scene()))}};
    raceStats.Report(summary);
    if (const nlohmann::json model = player->Report(); !model.is_null()) summary["playerModel"] = model;
    if (!o.levelFile.empty()) summary["levelFile"] = o.levelFile;
    if (!stalledAt.is_null()) summary["stalledAt"] = stalledAt;
    if (!o.recordFile.empty() && !recordingLost) summary["recording"] = o.recordFile;
    if (!failedWrites.empty()) {
        summary["failedWrites"] = failedWrites;
        for (const std::string& w : failedWrites)
            std::fprintf(stderr, "gaterunner-sim: could not write the %s\n", w.c_str());
    }
    std::puts(Dump(summary).c_str());
    const int code = failedWrites.empty() ? 0 : WRITE_FAILED;
    if (!TeardownAtExit()) {
        // Everything the run writes is written; the lock goes with the process.
        throwaway.Remove();
        EndProcessNow(code);
    }
    return code;
}
