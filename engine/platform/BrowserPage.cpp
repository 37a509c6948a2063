/*
 * Runs the engine in a web page. Open creates the WebGL 2 context, then the renderer, then the
 * input; Run attaches the engine and gives the browser OnAnimationFrame, which measures the time
 * since lastFrameMs and calls Frame. Frame brings the screen size up to date before the engine
 * runs, and OnVisibility resets lastFrameMs after a pause. Outside emscripten PixelRatio still
 * works, while Open returns false and frames do nothing.
 */
#include "engine/platform/BrowserPage.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/BrowserInput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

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
// clang-format on

namespace {

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    auto* page = static_cast<BrowserPage*>(data);
    page->hidden = e->hidden;
    if (e->hidden) {
        emscripten_pause_main_loop();
    } else {
        page->lastFrameMs = -1;  // the time spent hidden is not game time
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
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

BrowserPage::BrowserPage() = default;

// Input goes first, as its callbacks point into it. The renderer shuts down before the context is
// destroyed, while GL calls still have one to act on.
BrowserPage::~BrowserPage() {
    m_input.reset();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    if (m_context > 0) {
        Renderer::Get().Shutdown();
        emscripten_webgl_destroy_context(m_context);
    }
}

void BrowserPage::ShowMessage(const std::string& text) {
    gr_page_message(text.c_str());
}

bool BrowserPage::Open(const Options& options) {
    m_options = options;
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
        emscripten_webgl_create_context(options.canvas.c_str(), &attrs);
    if (context <= 0) {
        Log::Error("No WebGL 2 context on " + options.canvas);
        ShowMessage(
            "This browser cannot run the game: it has no WebGL 2. Try a current Chrome, Firefox or Safari.");
        return false;
    }
    // Stored before the renderer starts, so that the destructor also destroys the context when
    // Init fails.
    m_context = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);
    if (!Renderer::Get().Init()) {
        ShowMessage("The game could not start its renderer in this browser.");
        return false;
    }
    m_input = std::make_unique<BrowserInput>(options.canvas);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    UpdateScreen();
    return true;
}

// The backend is handed over as a raw pointer and m_input stays the owner, so Open must have
// succeeded first and the page must outlive the engine's use of it.
void BrowserPage::Attach(Engine& engine) {
    m_engine = &engine;
    engine.GetModule<InputModule>().SetBackend(m_input.get());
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
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    // Setting a canvas's size clears its drawing buffer even when the size stays the same, so it
    // is done only on a change.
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

// Does nothing before Attach. The size is read every frame because the CSS box and the device
// pixel ratio can change at any time; a negative delta is raised to 0.
void BrowserPage::Frame(float realDelta) {
    if (!m_engine) return;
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
void BrowserPage::UpdateScreen() {
}

#endif

}  // namespace engine
