#include "engine/platform/Vibration.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// clang-format off
// Browsers without the API (desktop Safari, node in the tests) have no navigator.vibrate; one
// that refuses (no gesture yet, a setting) returns false, which is fine to ignore.
EM_JS(void, gr_page_vibrate, (int ms), {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') {
        try { navigator.vibrate(ms); } catch (e) {}
    }
});
// clang-format on
#endif

namespace engine {
namespace {
int g_requests = 0;
}

void Vibrate(int milliseconds) {
    ++g_requests;
#ifdef __EMSCRIPTEN__
    gr_page_vibrate(std::clamp(milliseconds, 1, 200));
#else
    (void)milliseconds;
#endif
}

int VibrationRequests() {
    return g_requests;
}

void ResetVibrationRequestsForTests() {
    g_requests = 0;
}

}  // namespace engine
