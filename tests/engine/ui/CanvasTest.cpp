#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace uitest {
namespace {

using engine::Canvas;

struct ScaleCase {
    Vec2 screen;
    float match;
    float expected;
    // A negative value means there is no separate setting, so `match` applies to wide screens as
    // well.
    float matchWhenWider = -1;
};

// The expected scale is (width / 1080)^(1 - match) * (height / 1920)^match. For 1080 x 960 at
// match 0.5 that is sqrt(1 * 0.5), about 0.707. For 1920 x 1080 with a wider match of 1 only the
// height counts, 1080 / 1920 = 0.5625, while the plain 0.5 blend gives sqrt(1.7778 * 0.5625) = 1.
// A zero-sized screen falls back to 1.
TEST(CanvasScale, BlendsWidthAndHeightRatiosGeometrically) {
    const Vec2 ref{1080, 1920};
    const ScaleCase cases[] = {
        {{1080, 1920}, 0.5f, 1.0f},
        {{540, 960}, 0.5f, 0.5f},  // same aspect: every match gives the same
        {{540, 960}, 0.0f, 0.5f},
        {{2160, 3840}, 1.0f, 2.0f},
        {{1080, 960}, 0.0f, 1.0f},  // wide screen fitted by width
        {{1080, 960}, 1.0f, 0.5f},  // ... by height
        {{1080, 960}, 0.5f, std::sqrt(0.5f)},
        {{0, 0}, 0.5f, 1.0f},  // unknown screen
        // A separate match for screens wider than the reference: a landscape screen is fitted
        // by its height, portrait ones keep the blend, and the reference aspect agrees with both.
        {{1920, 1080}, 0.5f, 0.5625f, 1.0f},
        {{960, 540}, 0.5f, 0.28125f, 1.0f},
        {{1920, 1080}, 0.5f, 1.0f, -1.0f},
        {{1080, 2520}, 0.5f, std::sqrt(2520.0f / 1920), 1.0f},
        {{720, 1280}, 0.5f, 720.0f / 1080, 1.0f},
        {{1080, 1920}, 0.0f, 1.0f, 1.0f},
    };
    for (const ScaleCase& c : cases)
        EXPECT_NEAR(Canvas::ScaleFor(c.screen, ref, c.match, c.matchWhenWider), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match << " when wider " << c.matchWhenWider;
}

class CanvasOnSmallScreen : public UiFixture {
protected:
    // Both axes are half the reference, so the scale is 0.5 whatever the match is.
    CanvasOnSmallScreen() : UiFixture(540, 960) {}
};

TEST_F(CanvasOnSmallScreen, LayoutStaysInReferenceUnitsAndScalesToPixels) {
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(canvas->canvasSize(), Vec2(1080, 1920));
    engine::UiRect* box = AddBox("box", {100, 200}, {300, 400});
    EXPECT_EQ(box->CanvasRect().min, Vec2(100, 200));
    // Pixels are canvas units times the 0.5 scale: corner (100, 200) becomes (50, 100) and size
    // (300, 400) becomes (150, 200).
    const engine::Rect px = box->ScreenRect();
    EXPECT_NEAR(px.min.x, 50, 1e-4f);
    EXPECT_NEAR(px.min.y, 100, 1e-4f);
    EXPECT_NEAR(px.size.x, 150, 1e-4f);
    EXPECT_NEAR(px.size.y, 200, 1e-4f);
}

TEST_F(CanvasOnSmallScreen, WideScreenWidensTheCanvasSoStretchedRectsFillIt) {
    engine::HeadlessRunner::SetScreen(1080, 960, 0);  // half the reference height, full width
    canvas->matchWidthOrHeight = 1;                   // fit the height: scale 0.5
    // The canvas size is the screen divided by the scale: 1080 / 0.5 = 2160 and 960 / 0.5 = 1920.
    // No frame is stepped in between, so it must follow the new screen and match value at once.
    EXPECT_EQ(canvas->canvasSize(), Vec2(2160, 1920));
    // Anchors at opposite corners with a zero sizeDelta make the rectangle equal to its parent's,
    // here the whole canvas.
    engine::UiRect* full = AddRect("full", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    const engine::Rect px = full->ScreenRect();
    EXPECT_NEAR(px.size.x, 1080, 1e-3f);
    EXPECT_NEAR(px.size.y, 960, 1e-3f);
}

TEST_F(UiFixture, NestedCanvasUsesTheRootScaleAndHidesOnlyItsSubtree) {
    engine::UiRect* window = AddBox("window", {0, 0}, {500, 500});
    auto* inner = window->sceneObject().AddComponent<Canvas>();
    // If this were used, the scale would lie between 108 and 192 on this screen, so the 1.0 below
    // shows that the root's scale is taken.
    inner->referenceResolution = {10, 10};  // ignored: not a root
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), canvas);
    EXPECT_FLOAT_EQ(inner->scaleFactor(), 1.0f);

    window->sceneObject().AddComponent<engine::Image>();
    engine::UiRect* other = AddBox("other", {600, 0}, {100, 100});
    other->sceneObject().AddComponent<engine::Image>();

    std::vector<engine::OverlayItem> items;
    ui().GatherOverlay(items);
    EXPECT_EQ(items.size(), 2u);
    // The window's image sits on the same object as the nested canvas, so it disappears too. The
    // remaining item is recognised by the 100 x 100 size of `other`.
    inner->SetEnabled(false);
    EXPECT_FALSE(inner->IsShown());
    items.clear();
    ui().GatherOverlay(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].size, Vec2(100, 100));
    // Disabling the root hides everything beneath it, including `other`, which has no canvas of
    // its own.
    canvas->SetEnabled(false);
    items.clear();
    ui().GatherOverlay(items);
    EXPECT_TRUE(items.empty());
}

TEST_F(UiFixture, GroupsMultiplyAlphaDownTheTree) {
    engine::UiRect* outer = AddBox("outer", {0, 0}, {800, 800});
    auto* g1 = outer->sceneObject().AddComponent<engine::GroupAlpha>();
    g1->alpha = 0.5f;
    engine::UiRect* inner = AddBox("inner", {0, 0}, {400, 400}, &outer->sceneObject());
    auto* g2 = inner->sceneObject().AddComponent<engine::GroupAlpha>();
    g2->alpha = 0.4f;
    auto* image = inner->sceneObject().AddComponent<engine::Image>();
    image->color = {1, 1, 1, 0.5f};

    // Both groups count, including the one on the object itself: 0.5 * 0.4 = 0.2. The image's own
    // alpha of 0.5 is not part of this value; it comes in when the item is gathered, giving 0.1.
    EXPECT_NEAR(engine::GroupAlpha::EffectiveAlpha(*inner), 0.2f, 1e-6f);
    std::vector<engine::OverlayItem> items;
    ui().GatherOverlay(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].color.a, 0.1f, 1e-6f);

    // A disabled group counts for nothing.
    g2->SetEnabled(false);
    EXPECT_NEAR(engine::GroupAlpha::EffectiveAlpha(*inner), 0.5f, 1e-6f);
    // An invisible group draws nothing at all.
    g1->alpha = 0;
    items.clear();
    ui().GatherOverlay(items);
    EXPECT_TRUE(items.empty());
}

// The expected order is blue, red, green, text: the lower canvas first, then siblings in the order
// they were added, then the label that was added to the front object after its image.
TEST_F(UiFixture, OverlayDrawsInHierarchyOrderAndCanvasesInSortingOrder) {
    AddBox("back", {0, 0}, {10, 10})->sceneObject().AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    engine::UiRect* front = AddBox("front", {0, 0}, {20, 20});
    front->sceneObject().AddComponent<engine::Image>()->color = {0, 1, 0, 1};
    auto* label = front->sceneObject().AddComponent<engine::TextLabel>();
    label->text = "hi";

    // A second root canvas sorted below the first draws before it.
    engine::SceneObject* under = runner.scene().CreateObject("Under");
    under->UseTransform<engine::UiRect>();
    // Created after the fixture's canvas, so creation order alone would draw it last; only the
    // sorting order puts it first.
    under->AddComponent<Canvas>()->sortingOrder = -1;
    auto obj = std::make_unique<engine::SceneObject>("u");
    obj->UseTransform<engine::UiRect>()->sizeDelta = {30, 30};
    obj->AddComponent<engine::Image>()->color = {0, 0, 1, 1};
    runner.scene().Adopt(std::move(obj), &under->transform());

    runner.Step(1);
    // Reads the overlay held by the render module after a whole frame, so the order is checked as
    // it arrives there and not only as the UI module gathers it.
    const auto& overlay = runner.engine().GetModule<engine::RenderModule>().LastFrame().overlay;
    ASSERT_EQ(overlay.size(), 4u);
    EXPECT_EQ(overlay[0].color, engine::Color(0, 0, 1, 1));
    EXPECT_EQ(overlay[1].color, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(overlay[2].color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(overlay[3].kind, engine::OverlayItem::Kind::Text);
    EXPECT_EQ(overlay[3].text, "hi");
}

TEST_F(UiFixture, LabelsOutsideCanvasesGoToTheWorld) {
    engine::SceneObject* sign = runner.scene().CreateObject("Sign");
    sign->transform().SetLocalPosition({1, 2, 3});
    auto* worldLabel = sign->AddComponent<engine::TextLabel>();
    worldLabel->text = "GATE";
    worldLabel->fontSize = 0.5f;
    worldLabel->alignment = engine::TextAlignment::LowerRight;
    // This label lies under the root canvas and must be missing from the world list, which is why
    // exactly one text is expected.
    AddBox("screen", {0, 0}, {100, 100})->sceneObject().AddComponent<engine::TextLabel>()->text = "HUD";

    std::vector<engine::WorldText> texts;
    ui().GatherWorldText(texts);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "GATE");
    EXPECT_FLOAT_EQ(texts[0].style.size, 0.5f);
    // The single LowerRight setting is split into separate horizontal and vertical alignments.
    EXPECT_EQ(texts[0].style.alignH, engine::TextAlignH::Right);
    EXPECT_EQ(texts[0].style.alignV, engine::TextAlignV::Bottom);
    // Column 3 of a glm matrix holds the translation, so it must equal the sign's position.
    EXPECT_EQ(engine::Vec3(texts[0].matrix[3]), engine::Vec3(1, 2, 3));
}

// The root canvases as a walk of the whole scene finds them: enabled canvases on active objects
// in scene order, one per object, with no canvas above them, stably sorted by sortingOrder.
std::vector<Canvas*> WalkedRootCanvases(engine::Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* c : scene.FindObjectsOfType<Canvas>())
        if (c->IsEnabled() && c->isRootCanvas() &&
            std::none_of(roots.begin(), roots.end(),
                         [c](Canvas* r) { return &r->sceneObject() == &c->sceneObject(); }))
            roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

// Canvases are found without walking the scene; whatever happens to the hierarchy, the list
// must stay the one a walk gives (order included: ties in sortingOrder go by scene order).
TEST_F(UiFixture, RootCanvasesStayWhatAWalkOfTheSceneFinds) {
    std::vector<engine::Ref<engine::SceneObject>> objects{engine::Ref<engine::SceneObject>(canvasObject)};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        engine::SceneObject* o = objects[next(uint32_t(objects.size()))].get();
        switch (next(8)) {
            case 0: {  // a new object, under another or at the root, often with a canvas or two
                engine::SceneObject* made = runner.scene().CreateObject("o" + std::to_string(step));
                made->UseTransform<engine::UiRect>();
                if (next(2)) made->transform().SetParent(&o->transform());
                for (uint32_t k = next(3); k > 0; --k) made->AddComponent<Canvas>()->sortingOrder = int(next(3));
                objects.emplace_back(made);
                break;
            }
            case 1:
                if (auto* c = o->GetComponent<Canvas>()) c->SetEnabled(!c->IsEnabled());
                break;
            case 2:
                o->SetActive(!o->activeSelf());
                break;
            case 3: {  // moved under another object (a cycle is refused) or to the root
                engine::SceneObject* to = objects[next(uint32_t(objects.size()))].get();
                o->transform().SetParent(next(4) ? &to->transform() : nullptr);
                break;
            }
            case 4:  // another canvas on an object that may have one already
                o->AddComponent<Canvas>()->sortingOrder = int(next(3));
                break;
            case 5:
                if (auto* c = o->GetComponent<Canvas>()) c->sortingOrder = int(next(3));
                break;
            case 6:
                if (o != canvasObject && next(3) == 0) {
                    engine::Destroy(o);
                    runner.Step(1);  // gone at the frame's end, with its subtree
                    std::erase_if(objects, [](const engine::Ref<engine::SceneObject>& x) { return !x.get(); });
                }
                break;
            default:
                runner.Step(1);
                break;
        }
        ASSERT_EQ(ui().RootCanvases(), WalkedRootCanvases(runner.scene()));
    }
}

}  // namespace
}  // namespace uitest
