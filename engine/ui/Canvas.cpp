/*
 * Answers each question about a canvas by climbing the object tree at the time of the call: scale
 * and size come from the topmost canvas's settings and the current screen, visibility from the
 * canvases on the way up. No result is stored, so a resize or reparenting shows at the next call.
 * Separately, waking puts a canvas in a process-wide list that its destructor leaves, and UiModule
 * picks the current scene's canvases from it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/detail/UiKind.h"

namespace engine {

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    // Climbing goes on past the first match, so in A > B > C both B and C get A.
    for (const SceneObject* o = sceneObject().parentObject(); o; o = o->parentObject())
        if (auto* c = detail::FirstUi<Canvas>(*o)) root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match, float matchWhenWider) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    const bool wider = screen.x * reference.y > screen.y * reference.x;
    // A 1920 x 1080 screen against 1080 x 1920 is wider: match 0.5 gives scale 1, while
    // matchWhenWider 1 gives 1080 / 1920 = 0.5625.
    const float m = Clamp01(wider && matchWhenWider >= 0 ? matchWhenWider : match);
    // Blending the logarithms keeps the result between the two ratios for any aspect.
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    return ScaleFor(Vec2(Screen::width(), Screen::height()), root->referenceResolution,
                    root->matchWidthOrHeight, root->matchWhenWider);
}

Vec2 Canvas::canvasSize() const {
    const Canvas* root = rootCanvas();
    // ScaleFor returns 1 for an empty screen, which would make the canvas empty too.
    if (Screen::width() <= 0 || Screen::height() <= 0) return root->referenceResolution;
    return Vec2(Screen::width(), Screen::height()) / scaleFactor();
}

bool Canvas::IsShown() const {
    if (!sceneObject().activeInHierarchy()) return false;
    for (const SceneObject* o = &sceneObject(); o; o = o->parentObject())
        for (const auto& comp : o->components())
            if ((detail::UiKindOf(*comp) & detail::UI_CANVAS) && !detail::UiAs<Canvas>(*comp).IsEnabled())
                return false;
    return true;
}

namespace {
std::vector<Canvas*>& WokenList() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

Canvas::~Canvas() {
    // Without this, Woken() would hand out a dangling pointer.
    if (m_listed) std::erase(WokenList(), this);
}

const std::vector<Canvas*>& Canvas::Woken() {
    return WokenList();
}

void Canvas::Awake() {
    if (m_listed) return;
    WokenList().push_back(this);
    m_listed = true;
}

void Canvas::OnEnable() {
    UiModule::Ensure();
}

void Canvas::Reflect(TypeInfo<Canvas>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("matchWhenWider", &Canvas::matchWhenWider)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

GR_REGISTER_COMPONENT(Canvas);

}  // namespace engine
