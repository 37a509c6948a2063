// A test hook of the page: opened with "gr-test-clock" in its query string, the page runs no
// frames of its own; a test steps them (gr_test_step), each 1/60 s of game time as in the
// simulator, so that a picture of a given game time can be compared with the simulator's.
// Nothing a player does turns it on, and without it gr_test_step does nothing.
#pragma once

namespace engine {
class BrowserPage;
}

/// True when the page's address asks for the test clock.
bool TestClockRequested();
/// Holds the page's clock and lets gr_test_step drive it.
void HoldClockForTests(engine::BrowserPage& page);
