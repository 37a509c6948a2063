#include "TestClock.h"

#include <emscripten.h>

#include "engine/platform/BrowserPage.h"

namespace {

// The simulator's default step.
constexpr float TEST_DELTA = 1.0f / 60.0f;
engine::BrowserPage* g_page = nullptr;

}  // namespace

// clang-format off
EM_JS(int, gr_query_has_test_clock, (), {
    try { return new URLSearchParams(window.location.search).has('gr-test-clock') ? 1 : 0; }
    catch (e) { return 0; }
});
// clang-format on

bool TestClockRequested() {
    return gr_query_has_test_clock() != 0;
}

void HoldClockForTests(engine::BrowserPage& page) {
    page.HoldClock();
    g_page = &page;
}

/// Runs `frames` frames (at most 10 000 a call); -1 when the page's clock is not held.
extern "C" EMSCRIPTEN_KEEPALIVE int gr_test_step(int frames) {
    if (!g_page || !g_page->clockHeld()) return -1;
    if (frames < 0) frames = 0;
    if (frames > 10000) frames = 10000;
    g_page->Step(frames, TEST_DELTA);
    return frames;
}
