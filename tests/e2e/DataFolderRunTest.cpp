// The data folder as the player's programs use it. One game at a time: the simulator and the
// window program both take the folder's lock. A second game started while another holds it waits,
// then refuses with the reason and exit code 3 (two games on one record would each save over what
// the other earned); once the folder is let go it starts; the window program holds the folder for
// as long as it runs. And a record that cannot be saved fails the run that earned it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/DataFolderLock.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::DataFolderLock;

// What both programs wait for a busy folder before they give up.
constexpr double LOCK_WAIT_SECONDS = 10;

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A shell command started in the background (stdout and stderr to one file); Finish() waits.
class Started {
public:
    Started(const std::string& command, const fs::path& outFile) : m_outFile(outFile) {
        const std::string line = command + " >" + Quoted(outFile) + " 2>&1";
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Started() { Finish(); }
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0) return true;
        Ended(status);
        return false;
    }
    void Finish() {
        if (m_pid <= 0) return;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        Ended(status);
    }
    int exitCode = -1;
    std::string output;

private:
    void Ended(int status) {
        m_pid = 0;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(m_outFile);
        output.assign(std::istreambuf_iterator<char>(in), {});
    }
    pid_t m_pid = -1;
    fs::path m_outFile;
};

// Whether some process holds the folder's lock now. A lock of its own open file, let go at
// once: the lock belongs to the open file, so this process's own DataFolderLock counts too.
bool HeldByAGame(const fs::path& folder) {
    const int fd = ::open((folder / ".lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);  // lets go of it too
    return !free;
}

class DataFolderRun : public ::testing::Test {
protected:
    fs::path dir, folder;
    void SetUp() override {
        dir = test::UniqueTempDir("gr-data-folder");
        fs::remove_all(dir);
        folder = dir / "data";
        fs::create_directories(folder);
    }
    void TearDown() override {
        DataFolderLock::ReleaseAllForTests();
        if (!HasFailure()) fs::remove_all(dir);
    }

    // The simulator for a few frames and the window program for `frames`, on `data`.
    struct Game {
        std::string name;
        std::string command;
    };
    // The simulator for a few frames and, where it is built, the window program for `frames`,
    // each on the data folder `data`.
    static std::vector<Game> Games(const fs::path& data, int frames = 1) {
        std::vector<Game> games = {{"gaterunner-sim", Quoted(GR_SIM_BINARY) + " --start --frames 5 --data-dir " +
                                                          Quoted(data)}};
#ifdef GR_WINDOW_BINARY
        // LeakSanitizer's exit-time scan is not reliable on the GL driver's threads.
        games.push_back({"gaterunner", "env ASAN_OPTIONS=detect_leaks=0 GATERUNNER_DATA_DIR=" + Quoted(data) + " " +
                                           Quoted(GR_WINDOW_BINARY) + " --quit-after " + std::to_string(frames)});
#else
        (void)frames;
#endif
        return games;
    }
};

TEST_F(DataFolderRun, ASecondGameWaitsForTheFolderThenRefusesSayingWhy) {
    std::string error;
    ASSERT_TRUE(DataFolderLock::Acquire(folder.string(), 0, error)) << error;
    const auto start = Clock::now();
    // All at once: each waits out the same ten seconds.
    std::vector<std::unique_ptr<Started>> runs;
    for (const Game& game : Games(folder)) runs.push_back(std::make_unique<Started>(game.command, dir / game.name));
    for (auto& run : runs) run->Finish();
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();

    const std::string reason =
        "the data folder " + folder.string() + " is in use by another running game (waited 10 s)";
    for (size_t i = 0; i < runs.size(); ++i) {
        const Game game = Games(folder)[i];
        SCOPED_TRACE(game.name);
        EXPECT_EQ(runs[i]->exitCode, 3) << runs[i]->output;
        EXPECT_NE(runs[i]->output.find(game.name + ": " + reason), std::string::npos) << runs[i]->output;
    }
    EXPECT_GE(waited, LOCK_WAIT_SECONDS - 0.5) << "they waited for the folder before giving up";
    EXPECT_FALSE(fs::exists(folder / "prefs.json")) << "nothing was saved over the holder's record";

    // A data folder that cannot hold a lock (it is a file) is refused at once, the same way.
    std::ofstream(dir / "file") << "not a folder";
    for (const Game& game : Games(dir / "file")) {
        SCOPED_TRACE(game.name);
        Started run(game.command, dir / "out.txt");
        run.Finish();
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_NE(run.output.find(game.name + ": cannot lock the data folder " + (dir / "file").string()),
                  std::string::npos)
            << run.output;
    }
}

TEST_F(DataFolderRun, AWaitingGameStartsOnceTheFolderIsLetGo) {
    for (const Game& game : Games(folder)) {
        SCOPED_TRACE(game.name);
        std::string error;
        ASSERT_TRUE(DataFolderLock::Acquire(folder.string(), 0, error)) << error;
        const auto start = Clock::now();
        Started run(game.command, dir / "out.txt");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        DataFolderLock::ReleaseAllForTests();
        run.Finish();
        EXPECT_EQ(run.output.find("in use"), std::string::npos) << run.output;
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), LOCK_WAIT_SECONDS)
            << "it went on as soon as the folder was free";
        // Without a display the window program stops at the window it cannot open: past the lock.
        EXPECT_TRUE(run.exitCode == 0 || run.output.find("no window could be opened") != std::string::npos)
            << run.exitCode << ": " << run.output;
    }
}

// Needs a window: under a virtual display (scripts/setup --window) when there is no screen.
TEST_F(DataFolderRun, TheWindowProgramHoldsTheFolderWhileItRuns) {
#ifndef GR_WINDOW_BINARY
    GTEST_SKIP() << "the window program is not built here";
#endif
    std::string display;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no display and no xvfb-run (scripts/setup --window)";
        display = "xvfb-run -a -s '-screen 0 1024x1024x24' ";
    }
    Started window(display + Games(folder, 120).back().command + " --shot " + Quoted(dir / "last.png"),
                   dir / "window.txt");
    // Watch the lock from outside while the program runs.
    bool seenHeld = false;
    while (!seenHeld && window.Running()) {
        seenHeld = HeldByAGame(folder);
        if (!seenHeld) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    window.Finish();
    if (window.output.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GLES 3 window on this machine: " << window.output;
    EXPECT_EQ(window.exitCode, 0) << window.output;
    EXPECT_TRUE(seenHeld) << "the folder was never locked while the game ran";
    EXPECT_FALSE(HeldByAGame(folder)) << "let go when the game ended";
    EXPECT_TRUE(fs::is_regular_file(dir / "last.png") && fs::file_size(dir / "last.png") > 0)
        << "the last frame was saved as asked";
}

// A race won whose record cannot be kept (a link planted where the record goes is never
// written through): the result stands, and the run says what it lost and fails.
TEST_F(DataFolderRun, ARecordThatCannotBeSavedFailsTheRunThatEarnedIt) {
    std::ofstream(dir / "elsewhere.json") << "{}";
    fs::create_symlink(dir / "elsewhere.json", folder / "prefs.json");
    Started run(Quoted(GR_SIM_BINARY) + " --start --player bot --data-dir " + Quoted(folder), dir / "out.txt");
    run.Finish();
    const std::string last = run.output.substr(run.output.rfind("\n{") + 1);
    nlohmann::json summary = nlohmann::json::parse(last, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << run.output;
    EXPECT_EQ(summary["outcome"], "won");
    EXPECT_EQ(summary["failedWrites"], nlohmann::json::array({"player record"}));
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("gaterunner-sim: could not write the player record"), std::string::npos) << run.output;
    std::ifstream outside(dir / "elsewhere.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "{}") << "nothing written through the link";
}

}  // namespace
