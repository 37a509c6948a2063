#include "engine/platform/BrowserPage.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/BrowserInput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiModule.h"
#endif

namespace engine {

// A device ratio that is zero, negative, NaN or infinite counts as 1. An empty CSS box has area 0,
// which is never above a positive maxPixels, so the division by the box is not reached. A
// maxPixels of 0 or less turns the area cap off.
float BrowserPage::PixelRatio(float devicePixelRatio, double cssWidth, double cssHeight,
                              const Options& options) {
    float ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0f;
    ratio = std::min(ratio, options.maxPixelRatio);
    // With the default limits, a 400 x 800 box at ratio 3 is first cut to 2, which gives 1,280,000
    // pixels; that is over 921,600, so the ratio becomes sqrt(921600 / 320000), about 1.70.
    const double area = cssWidth * cssHeight * ratio * ratio;
    if (options.maxPixels > 0 && area > options.maxPixels)
        ratio = static_cast<float>(std::sqrt(options.maxPixels / (cssWidth * cssHeight)));
    return ratio;
}

#ifdef __EMSCRIPTEN__

// clang-format off
EM_JS(void, gr_page_message, (const char* text), {
    var box = document.getElementById('message');
    if (!box) { console.error(UTF8ToString(text)); return; }
    box.textContent = UTF8ToString(text);
    box.style.display = 'flex';
});
EM_JS(void, gr_page_message_hide, (), {
    var box = document.getElementById('message');
    if (box) { box.textContent = ''; box.style.display = 'none'; }
});
// pagehide has no emscripten callback; the gestures must be heard in the page's own handlers
// (the input's handlers on the canvas are emscripten's, one per event).
EM_JS(void, gr_page_listen, (), {
    window.addEventListener('pagehide', function () { _gr_page_leave(); });
    ['touchend', 'mousedown', 'pointerup', 'keydown'].forEach(function (type) {
        window.addEventListener(type, function () { _gr_page_gesture(); }, { capture: true, passive: true });
    });
});
// clang-format on

namespace {

BrowserPage* g_page = nullptr;  // the page's one BrowserPage, for the page's own listeners

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    static_cast<BrowserPage*>(data)->SetHidden(e->hidden);
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void* data) {
    static_cast<BrowserPage*>(data)->ContextLost();
    return EM_TRUE;  // prevents the default, which is what lets the browser restore it
}

EM_BOOL OnContextRestored(int, const void*, void* data) {
    static_cast<BrowserPage*>(data)->ContextRestored();
    return EM_TRUE;
}

void OnAnimationFrame(void* data) {
    auto* page = static_cast<BrowserPage*>(data);
    if (page->clockHeld()) return;  // a test steps the frames
    const double now = emscripten_get_now();
    // With no earlier frame to measure from, one sixtieth of a second is assumed.
    const double dt = page->lastFrameMs < 0 ? 1000.0 / 60.0 : now - page->lastFrameMs;
    page->lastFrameMs = now;
    page->Frame(static_cast<float>(dt / 1000.0));
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void gr_page_leave() {
    if (g_page) g_page->Leave();
}

extern "C" EMSCRIPTEN_KEEPALIVE void gr_page_cover(int covered) {
    if (g_page) g_page->SetCovered(covered != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void gr_page_gesture() {
    BrowserPage::Gesture();
}

BrowserPage::BrowserPage() = default;

BrowserPage::~BrowserPage() {
    if (g_page == this) g_page = nullptr;
    m_input.reset();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextlost_callback(m_options.canvas.c_str(), nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(m_options.canvas.c_str(), nullptr, EM_FALSE, nullptr);
    if (m_context > 0) {
        Renderer::Get().Shutdown();
        emscripten_webgl_destroy_context(m_context);
    }
}

void BrowserPage::ShowMessage(const std::string& text) {
    gr_page_message(text.c_str());
}

bool BrowserPage::CreateContext() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(m_options.canvas.c_str(), &attrs);
    if (context <= 0) return false;
    m_context = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);
    return true;
}

bool BrowserPage::Open(const Options& options) {
    m_options = options;
    if (!CreateContext()) {
        Log::Error("No WebGL 2 context on " + options.canvas);
        ShowMessage(
            "This browser cannot run the game: it has no WebGL 2. Try a current Chrome, Firefox or Safari.");
        return false;
    }
    if (!Renderer::Get().Init()) {
        ShowMessage("The game could not start its renderer in this browser.");
        return false;
    }
    m_input = std::make_unique<BrowserInput>(options.canvas);
    g_page = this;
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    emscripten_set_webglcontextlost_callback(options.canvas.c_str(), this, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(options.canvas.c_str(), this, EM_FALSE, OnContextRestored);
    gr_page_listen();
    UpdateScreen();
    return true;
}

void BrowserPage::UpdatePause() {
    const bool pause = hidden || contextLost || covered;
    if (pause == m_loopPaused) return;
    m_loopPaused = pause;
    if (pause) {
        emscripten_pause_main_loop();
    } else {
        lastFrameMs = -1;  // the time spent paused is not game time
        emscripten_resume_main_loop();
    }
}

void BrowserPage::SetHidden(bool isHidden) {
    hidden = isHidden;
    Audio::SetPaused(isHidden);
    if (isHidden) {
        Leave();
    } else {
        m_leaveSaved = false;  // a later leave saves again
    }
    UpdatePause();
}

void BrowserPage::SetCovered(bool isCovered) {
    covered = isCovered;
    UpdatePause();
}

void BrowserPage::Leave() {
    if (m_leaveSaved) return;
    m_leaveSaved = true;
    // The page may never come back: leaving counts as quitting, as closing the window does.
    Application::NotifyExit();
}

void BrowserPage::ContextLost() {
    if (contextLost) return;
    contextLost = true;
    Log::Info("The WebGL context was lost; the game waits for it");
    // Every GL object went with the context: the calls on them do nothing now, and the
    // renderer forgets them so that a restored context gets new ones.
    Renderer::Get().Shutdown();
    ShowMessage("The graphics were interrupted.\nThe game is paused and goes on when they are back.");
    UpdatePause();
}

bool BrowserPage::ContextRestored() {
    if (!contextLost) return true;
    // A new context on the same canvas; meshes, the font atlas and the shadow map are
    // uploaded again on their first draw, the shaders by Init.
    if (!CreateContext() || !Renderer::Get().Init()) {
        Log::Error("The WebGL context came back but the renderer could not start on it");
        ShowMessage("The graphics could not be started again. Reload the page to go on.");
        return false;
    }
    contextLost = false;
    gr_page_message_hide();
    UpdatePause();
    return true;
}

void BrowserPage::Gesture() {
    Audio::Unlock();
    // A context the browser suspended on its own goes on inside a gesture only.
    if (g_page && !g_page->hidden) Audio::SetPaused(false);
}

void BrowserPage::Attach(Engine& engine) {
    m_engine = &engine;
    engine.GetModule<InputModule>().SetBackend(m_input.get());
    engine.GetModule<AudioModule>();  // there from the start: the first gesture opens its output
    engine.GetModule<RenderModule>();
    engine.GetModule<UiModule>();
    UpdateScreen();
}

void BrowserPage::UpdateScreen() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(m_options.canvas.c_str(), &cssWidth, &cssHeight);
    if (cssWidth < 1 || cssHeight < 1) return;  // not laid out yet: keep the last size
    const float dpr = static_cast<float>(emscripten_get_device_pixel_ratio());
    const float ratio = PixelRatio(dpr, cssWidth, cssHeight, m_options);
    int w = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    // Rounding both sides up may pass the cap by a row or a column: then both round down.
    if (m_options.maxPixels > 0 && static_cast<long long>(w) * h > m_options.maxPixels) {
        w = std::max(1, static_cast<int>(cssWidth * ratio));
        h = std::max(1, static_cast<int>(cssHeight * ratio));
    }
    if (w != m_width || h != m_height) {
        emscripten_set_canvas_element_size(m_options.canvas.c_str(), w, h);
        m_width = w;
        m_height = h;
    }
    m_cssWidth = cssWidth;
    m_cssHeight = cssHeight;
    m_ratio = ratio;
    if (m_input) m_input->SetCanvasGeometry(cssWidth, cssHeight, w, h);
    Screen::SetSize(w, h);
    Screen::SetDpi(96.0f * ratio);  // a CSS inch is 96 CSS pixels
    Graphics::SetScreenSize(w, h);
}

void BrowserPage::Frame(float realDelta) {
    if (!m_engine || contextLost) return;
    UpdateScreen();
    m_engine->Frame(std::max(realDelta, 0.0f));
    // A page cannot close itself; a quit stops the frames.
    if (Application::quitRequested()) emscripten_cancel_main_loop();
}

void BrowserPage::Step(int frames, float delta) {
    if (!m_held) return;
    for (int i = 0; i < frames; ++i) Frame(delta);
}

void BrowserPage::Run(Engine& engine) {
    Attach(engine);
    lastFrameMs = -1;
    // A rate of 0 asks for requestAnimationFrame, and the final EM_FALSE lets the call return
    // instead of simulating an endless loop.
    emscripten_set_main_loop_arg(OnAnimationFrame, this, 0, EM_FALSE);
}

#else

BrowserPage::BrowserPage() = default;
BrowserPage::~BrowserPage() = default;
bool BrowserPage::Open(const Options&) {
    return false;
}
void BrowserPage::Attach(Engine& engine) {
    m_engine = &engine;
}
void BrowserPage::Run(Engine&) {
}
void BrowserPage::Frame(float) {
}
void BrowserPage::Step(int, float) {
}
void BrowserPage::ShowMessage(const std::string&) {
}
void BrowserPage::SetHidden(bool isHidden) {
    hidden = isHidden;
}
void BrowserPage::Leave() {
}
void BrowserPage::SetCovered(bool isCovered) {
    covered = isCovered;
}
void BrowserPage::ContextLost() {
    contextLost = true;
}
bool BrowserPage::ContextRestored() {
    contextLost = false;
    return true;
}
void BrowserPage::Gesture() {
}
void BrowserPage::UpdateScreen() {
}

#endif

}  // namespace engine
