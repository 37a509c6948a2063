/*
 * Settles at compile time whether an exit runs destructors, and provides the exit that skips them.
 */
#include "ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer) || __has_feature(leak_sanitizer)
#define GR_SIM_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define GR_SIM_SANITIZED 1
#endif

bool TeardownAtExit() {
#if defined(GR_SIM_SANITIZED) || defined(__EMSCRIPTEN__)  // the page's runtime ends as it always has
    return true;
#else
    return false;
#endif
}

void EndProcessNow(int code) {
    // _Exit need not write out buffered stdio output, so it is flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}
