// Tests that the node build of a test program leaves out, each with the reason it cannot run
// under node. A test that merely finds no GL context skips itself (GTEST_SKIP); these are the
// ones that would fail or stop the program instead. Patterns are googletest filters.
#pragma once

namespace test {

struct NodeSkip {
    const char* pattern;
    const char* reason;
};

inline constexpr NodeSkip NODE_SKIPS[] = {
    // They start the native simulator with popen, which a wasm program cannot; the wasm
    // simulator is held to the native one's results by tests/web/same-run.mjs instead.
    {"SimulatorRun.*", "starts the simulator as a second process (popen)"},
    {"ShippedLevelBalance.*", "starts the simulator as a second process (popen)"},
    {"ShippedLevelCurve.AnIdlePlayerLosesEveryLevel", "starts the simulator as a second process (popen)"},
    {"ShippedLevelCurve.ShippedMudCostsTheRivalTime", "starts the simulator as a second process (popen)"},
    // They start the simulator and the window program against a lock held by the test.
    {"DataFolderRun.*", "starts the game programs as second processes (popen)"},
    // The lock is between processes; the test forks one.
    {"HostileWrite.OneGameAtATimeHoldsTheDataFolder", "needs a second process (fork)"},
    // emscripten's mknod on node's file system writes an empty regular file: there is no FIFO
    // to refuse (the link and folder cases of the same test would pass).
    {"HostileWrite.OnlyARegularFileIsReplaced", "mkfifo makes a regular file on node's file system"},
};

}  // namespace test
