#include "engine/ui/UiModule.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/input/InputModule.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/detail/Layout.h"
#include "engine/ui/detail/UiKind.h"

namespace engine {

namespace {

/// One laid-out object of a shown canvas, as the walk reaches it.
struct Visit {
    const Transform* transform;
    Rect rect;       // own space, canvas units
    Mat4 toScreen;   // own space to pixels
    float alpha;     // product of enclosing groups
    bool blocks;     // every enclosing group blocks the pointer
    unsigned kinds;  // the UI kinds of the object's components together (detail::UiKindOf)
};

bool Active(const Behaviour* b) {
    return b && b->IsEnabled() && b->sceneObject().activeInHierarchy();
}

// Depth-first over a root canvas's tree in draw order. `visit` sees every active object whose
// canvases are enabled; sliders write their fill before their children are laid out.
template <class F>
void WalkTree(const Transform& t, const Rect& parentRect, const Mat4& parentToScreen, float alpha,
              bool blocks, bool isRoot, F& visit) {
    const SceneObject& o = t.sceneObject();
    if (!o.activeSelf() || o.IsDestroying()) return;
    // Plain loops over the components: the walk runs on every press and drawn frame, and
    // building lists of each type would allocate. Each component's class is tested by its kept
    // UI kind, not cast.
    const auto& components = o.components();
    unsigned kinds = 0;
    for (const auto& comp : components) {
        const unsigned kind = detail::UiKindOf(*comp);
        if ((kind & detail::UI_CANVAS) && !detail::UiAs<Canvas>(*comp).IsEnabled()) return;
        kinds |= kind;
    }
    Rect rect;
    Mat4 local(1.0f);
    if (isRoot)
        rect = detail::RootRect(t);
    else
        detail::LayoutChild(t, parentRect, rect, local);
    const Mat4 toScreen = parentToScreen * local;
    if (kinds & detail::UI_GROUP)
        for (const auto& comp : components)
            if (detail::UiKindOf(*comp) & detail::UI_GROUP) {
                const auto& g = detail::UiAs<GroupAlpha>(*comp);
                if (!g.IsEnabled()) continue;
                alpha *= g.alpha;
                blocks = blocks && g.blocksPointer;
            }
    if (kinds & detail::UI_SLIDER)
        for (const auto& comp : components)
            if (detail::UiKindOf(*comp) & detail::UI_SLIDER)
                if (auto& s = detail::UiAs<Slider>(*comp); s.IsEnabled()) s.UpdateFill();
    visit(Visit{&t, rect, toScreen, alpha, blocks, kinds});
    for (int i = 0; i < t.childCount(); ++i)
        WalkTree(*t.GetChild(i), rect, toScreen, alpha, blocks, false, visit);
}

template <class F>
void WalkCanvases(const std::vector<Canvas*>& canvases, F&& visit) {
    for (Canvas* c : canvases) {
        if (!c->IsShown()) continue;
        const float s = c->scaleFactor();
        // Canvas units to pixels: at scale 2 the point (100, 50) lands on pixel (200, 100). Depth
        // is not scaled.
        const Mat4 toScreen = glm::scale(Mat4(1.0f), Vec3(s, s, 1));
        // Groups above the root canvas still count.
        const Transform& t = c->transform();
        const Transform* p = t.parent();
        const float alpha = p ? GroupAlpha::EffectiveAlpha(*p) : 1.0f;
        const bool blocks = p ? GroupAlpha::BlocksPointer(*p) : true;
        // The empty rectangle is never read, since a root takes its size from RootRect.
        WalkTree(t, Rect{}, toScreen, alpha, blocks, true, visit);
    }
}

Color WithAlpha(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// A widget must pass its own flag, be active with all its parents, and sit in groups that allow
// interaction.
bool CanTakePointer(const Behaviour& widget, bool ownInteractable) {
    return ownInteractable && Active(&widget) && GroupAlpha::Interactable(widget.transform());
}

}  // namespace

UiModule::UiModule(Engine& engine) : m_engine(engine) {
    // Pointer routing reads this frame's samples, so input must come first in the frame.
    engine.GetModule<InputModule>();
    // The hooks capture `this`, so the destructor has to remove them before the module goes away.
    RenderModule& render = engine.GetModule<RenderModule>();
    m_overlayHook = render.AddOverlayDrawer([this](std::vector<OverlayItem>& out) { GatherOverlay(out); });
    m_textHook = render.AddWorldTextSource([this](std::vector<WorldText>& out) { GatherWorldText(out); });
}

UiModule::~UiModule() {
    // Looked up with FindModule because the renderer may already be gone, and its hooks with it.
    if (auto* render = m_engine.FindModule<RenderModule>()) {
        render->Remove(m_overlayHook);
        render->Remove(m_textHook);
    }
}

// Returns nullptr when there is no engine; otherwise the module exists after the call.
UiModule* UiModule::Ensure() {
    Engine* e = Engine::TryGet();
    return e ? &e->GetModule<UiModule>() : nullptr;
}

namespace {

/// Where a canvas stands in a walk of `scene` (root index, then sibling indices down to its
/// object, then its place among the object's components); false when the walk would not reach
/// it enabled (disabled, destroyed, inactive, or in another scene).
bool CanvasPlace(const Scene& scene, const Canvas& c, std::vector<int>& path) {
    path.clear();
    if (!c.IsEnabled() || c.IsDestroying()) return false;
    const SceneObject& object = c.sceneObject();
    if (object.scene() != &scene || !object.activeInHierarchy()) return false;
    int slot = 0;
    for (const auto& comp : object.components()) {
        if (comp.get() == &c) break;
        ++slot;
    }
    path.push_back(slot);
    for (const SceneObject* o = &object; o; o = o->parentObject()) {
        if (o->IsDestroying()) return false;
        path.push_back(o->transform().GetSiblingIndex());
    }
    std::reverse(path.begin(), path.end());
    return true;
}

}  // namespace

const std::vector<Canvas*>& UiModule::SceneCanvases() const {
    const Scene& scene = m_engine.scene();
    const CanvasKey now{&scene, Canvas::enabledChanges, Transform::structureVersion(), Object::DeathCount(),
                        Canvas::Woken().size()};
    if (m_canvasesValid && now == m_canvasKey) return m_canvases;
    m_canvases.clear();
    std::vector<std::vector<int>>& paths = m_canvasPaths;
    if (paths.size() < Canvas::Woken().size()) paths.resize(Canvas::Woken().size());
    size_t n = 0;
    for (Canvas* c : Canvas::Woken())
        if (CanvasPlace(scene, *c, paths[n])) {
            m_canvases.push_back(c);
            ++n;
        }
    // In place by walk order: a handful of canvases (the paths are swapped with them).
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i; j > 0 && paths[j] < paths[j - 1]; --j) {
            std::swap(paths[j], paths[j - 1]);
            std::swap(m_canvases[j], m_canvases[j - 1]);
        }
    m_canvasKey = now;
    m_canvasesValid = true;
    return m_canvases;
}

const std::vector<Canvas*>& UiModule::RootCanvases() const {
    std::vector<Canvas*>& roots = m_canvasScratch;
    roots.clear();
    for (Canvas* c : SceneCanvases())
        if (c->isRootCanvas()) roots.push_back(c);
    // Several canvases on one object count once.
    std::vector<Canvas*>& unique = m_rootCanvases;
    unique.clear();
    for (Canvas* c : roots)
        if (std::none_of(unique.begin(), unique.end(),
                         [c](Canvas* u) { return &u->sceneObject() == &c->sceneObject(); }))
            unique.push_back(c);
    // Stable, in place: a handful of canvases, and std::stable_sort would take a buffer.
    for (size_t i = 1; i < unique.size(); ++i)
        for (size_t j = i; j > 0 && unique[j]->sortingOrder < unique[j - 1]->sortingOrder; --j)
            std::swap(unique[j], unique[j - 1]);
    return unique;
}

void UiModule::GatherOverlay(std::vector<OverlayItem>& out) {
    WalkCanvases(RootCanvases(), [&](const Visit& v) {
        if (v.alpha <= 0) return;
        if (!(v.kinds & (detail::UI_IMAGE | detail::UI_LABEL))) return;
        const SceneObject& o = v.transform->sceneObject();
        const Button* button = (v.kinds & detail::UI_BUTTON) ? detail::FirstUi<Button>(o) : nullptr;
        const bool pressed = button && button->isPressed();
        for (const auto& comp : o.components()) {
            const unsigned kind = detail::UiKindOf(*comp);
            if (kind & detail::UI_IMAGE) {
                const auto* image = &detail::UiAs<Image>(*comp);
                if (!image->IsEnabled()) continue;
                Color c = image->color;
                if (pressed)
                    c = {c.r * button->pressedTint.r, c.g * button->pressedTint.g,
                         c.b * button->pressedTint.b, c.a * button->pressedTint.a};
                c = WithAlpha(c, v.alpha);
                if (c.a <= 0) continue;
                OverlayItem item = OverlayItem::Rect(v.rect.min, v.rect.size, c, image->cornerRadius);
                item.transform = v.toScreen;
                out.push_back(std::move(item));
            } else if (kind & detail::UI_LABEL) {
                const auto* label = &detail::UiAs<TextLabel>(*comp);
                if (!label->IsEnabled() || label->text.empty()) continue;
                TextStyle style = label->Style();
                style.color = WithAlpha(style.color, v.alpha);
                if (style.color.a <= 0) continue;
                OverlayItem item = OverlayItem::Text(label->text, v.rect.min, v.rect.size, style);
                item.transform = v.toScreen;
                out.push_back(std::move(item));
            }
        }
    });
}

void UiModule::GatherWorldText(std::vector<WorldText>& out) {
    for (TextLabel* label : m_labelList.Get(m_engine.scene(), TextLabel::enabledChanges)) {
        if (label->text.empty()) continue;
        // A disabled canvas counts too, so switching a canvas off does not drop its labels into
        // the world.
        if (label->GetComponentInParent<Canvas>()) continue;
        WorldText w;
        w.text = label->text;
        w.style = label->Style();
        w.matrix = label->transform().localToWorldMatrix();
        // A UiRect is itself the object's transform, hence the cast. With a plain transform the
        // box keeps its default.
        if (const auto* r = dynamic_cast<const UiRect*>(&label->transform())) w.box = r->sizeDelta;
        w.layer = label->sceneObject().layer();
        out.push_back(std::move(w));
    }
}

Behaviour* UiModule::PointerTargetAt(Vec2 pixel) {
    // The topmost pointer target under the pixel whose groups block the pointer.
    const Transform* hit = nullptr;
    WalkCanvases(RootCanvases(), [&](const Visit& v) {
        if (!v.blocks) return;
        constexpr unsigned TARGETS =
            detail::UI_IMAGE | detail::UI_LABEL | detail::UI_BUTTON | detail::UI_SLIDER;
        if (!(v.kinds & TARGETS)) return;
        const SceneObject& o = v.transform->sceneObject();
        bool target = false;
        for (const auto& comp : o.components()) {
            const unsigned kind = detail::UiKindOf(*comp);
            if (kind & detail::UI_IMAGE) {
                const auto& image = detail::UiAs<Image>(*comp);
                target = target || (image.IsEnabled() && image.pointerTarget);
            } else if (kind & detail::UI_LABEL) {
                const auto& label = detail::UiAs<TextLabel>(*comp);
                target = target || (label.IsEnabled() && label.pointerTarget);
            } else if (kind & (detail::UI_BUTTON | detail::UI_SLIDER)) {
                target = target || comp->IsEnabled();
            }
        }
        if (target && v.rect.Contains(detail::ToLocal(v.toScreen, pixel))) hit = v.transform;
    });
    if (!hit) return nullptr;
    // The nearest control at or above what was hit handles it, if it can.
    for (const SceneObject* o = &hit->sceneObject(); o; o = o->parentObject()) {
        Button* b = detail::FirstUi<Button>(*o);
        if (b && !b->IsEnabled()) b = nullptr;
        Slider* s = detail::FirstUi<Slider>(*o);
        if (s && !s->IsEnabled()) s = nullptr;
        if (b) return CanTakePointer(*b, b->interactable) ? b : nullptr;
        if (s) return CanTakePointer(*s, s->interactable) ? s : nullptr;
    }
    return nullptr;
}

namespace {

void DragSlider(Slider& s, Vec2 pixel) {
    // The fill's parent is the track the value spans; without a fill, the slider itself.
    const Transform* track = &s.transform();
    if (UiRect* fill = s.fillRect.get())
        if (fill->parent()) track = fill->parent();
    const Canvas* canvas = s.GetComponentInParent<Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const Mat4 toScreen = glm::scale(Mat4(1.0f), Vec3(scale, scale, 1)) * UiLayout::CanvasMatrix(*track);
    const Rect r = UiLayout::LocalRect(*track);
    // Guards the division below.
    if (r.size.x <= 0) return;
    const Vec2 local = detail::ToLocal(toScreen, pixel);
    // A track scaled to nothing (a window animating out) maps no pixel anywhere.
    if (!std::isfinite(local.x)) return;
    // r.min.x is measured from the pivot: a track 200 wide with a centred pivot starts at -100, so
    // local x 50 gives 150 / 200 = 0.75. Positions beyond the ends are clamped by
    // SetNormalizedValue.
    s.SetNormalizedValue((local.x - r.min.x) / r.size.x);
}

}  // namespace

void UiModule::OnPress(Vec2 pixel) {
    // Two presses can arrive without a release between them; the earlier button must not stay
    // drawn as pressed.
    if (Button* old = m_pressedButton.get()) old->m_pressed = false;
    m_pressedButton.reset();
    m_draggedSlider.reset();
    Behaviour* target = PointerTargetAt(pixel);
    if (auto* b = dynamic_cast<Button*>(target)) {
        b->m_pressed = true;
        m_pressedButton = b;
    } else if (auto* s = dynamic_cast<Slider*>(target)) {
        m_draggedSlider = s;
        // The value jumps to the pointer at once, without waiting for a move.
        DragSlider(*s, pixel);
    }
}

void UiModule::OnHeld(Vec2 pixel) {
    Slider* s = m_draggedSlider.get();
    if (!s) return;
    // Checked on each event, since the slider may be disabled in mid-drag. The drag then ends for
    // good, even if the slider is enabled again before the release.
    if (!CanTakePointer(*s, s->interactable)) {
        m_draggedSlider.reset();
        return;
    }
    DragSlider(*s, pixel);
}

void UiModule::OnRelease(Vec2 pixel) {
    // Applies the final position first, as the pointer may have moved since the last move event.
    OnHeld(pixel);
    m_draggedSlider.reset();
    Button* b = m_pressedButton.get();
    // Cleared before Click, so handlers run with no press pending.
    m_pressedButton.reset();
    if (!b) return;
    const bool wasPressed = b->m_pressed;
    b->m_pressed = false;
    // Only the release position counts: sliding off the button and back still clicks, letting go
    // elsewhere does not.
    if (!wasPressed || PointerTargetAt(pixel) != b) return;
    b->Click();
    if (Button::pointerClickHook) Button::pointerClickHook();
}

void UiModule::BeginFrame() {
    const InputModule* input = m_engine.FindModule<InputModule>();
    if (!input) return;
    // Handled in order rather than as a final state, so a press and release within one frame still
    // click.
    for (const InputEvent& e : input->frameEvents()) {
        // Only button 0 presses and releases count; moves pass whatever their button field holds.
        if (e.button != 0 && e.type != InputEvent::Type::PointerMove) continue;
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                OnPress(e.position);
                break;
            case InputEvent::Type::PointerMove:
                OnHeld(e.position);
                break;
            case InputEvent::Type::PointerUp:
                OnRelease(e.position);
                break;
            default:
                break;
        }
    }
}

// Forgets both controls without a click or a last drag step.
void UiModule::SceneUnloading() {
    m_pressedButton.reset();
    m_draggedSlider.reset();
}

}  // namespace engine
