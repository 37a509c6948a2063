// Shared by the GL tests: one headless context for the suite, and pixel helpers (including where
// a world point lands on the picture).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/render/HeadlessContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace render_test {

using namespace engine;

// Channels run 0..255, widened from the bytes of the captured frame.
struct Rgba {
    int r, g, b, a;
};

class RenderTest : public ::testing::Test {
protected:
    static constexpr int W = 160;
    static constexpr int H = 120;

    // Runs once for each suite that derives from this class. A failed Init leaves the pointer
    // null, which SetUp turns into a skip instead of a failure.
    static void SetUpTestSuite() {
        s_context = new HeadlessContext();
        if (!s_context->Init(W, H)) {
            delete s_context;
            s_context = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete s_context;
        s_context = nullptr;
    }
    // The skip returns from this function only, so a derived SetUp must test IsSkipped() before it
    // draws.
    void SetUp() override {
        if (!s_context) GTEST_SKIP() << "no headless GLES 3 context on this machine";
        Renderer::Get().BeginFrame(W, H);
    }

    /// Camera at `position` looking along `forward` (engine convention).
    static RenderView View(Vec3 position = {0, 0, 0}, Vec3 forward = Vectors::forward) {
        RenderView v;
        // This matrix places the camera in the world; the view matrix is its inverse, taking world
        // points into camera space.
        const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(LookRotation(forward));
        v.view = glm::inverse(world);
        v.position = position;
        v.clear = Color(0, 0, 0, 1);
        v.fovDeg = 60;
        return v;
    }
    static DirectionalLight NoShadows() {
        DirectionalLight l;
        l.shadows = false;
        return l;
    }
    static MaterialPtr Unlit(Color c, bool transparent = false) {
        auto m = std::make_shared<Material>();
        m->color = c;
        m->unlit = true;
        m->transparent = transparent;
        return m;
    }
    static DrawItem Item(const char* mesh, MaterialPtr material, Vec3 position, Vec3 scale = {1, 1, 1},
                         Quat rotation = QuatIdentity()) {
        DrawItem d;
        d.mesh = Mesh::Get(mesh);
        d.material = std::move(material);
        // Read from right to left: scale, then rotate, then move, so the scale follows the mesh's
        // own axes and does not affect the position.
        d.matrix = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale);
        return d;
    }

    void Capture() {
        int w = 0, h = 0;
        ASSERT_TRUE(Renderer::Get().ReadPixels(m_pixels, w, h));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    /// x from the left, y from the bottom.
    Rgba At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2], m_pixels[i + 3]};
    }
    /// The pixel (x from the left, y from the bottom) where `view` shows the world point `p`:
    /// its projection, as the renderer makes it for a frame of this size.
    static std::pair<int, int> PixelOf(const RenderView& view, Vec3 p) {
        const Mat4 vp = Renderer::Projection(view.fovDeg, float(W) / H, view.nearZ, view.farZ) * view.view;
        const Vec4 c = vp * Vec4(p, 1);
        return {int((c.x / c.w * 0.5f + 0.5f) * W), int((c.y / c.w * 0.5f + 0.5f) * H)};
    }
    /// The captured pixel showing the world point `p`.
    Rgba AtPoint(const RenderView& view, Vec3 p) const {
        const auto [x, y] = PixelOf(view, p);
        return At(x, y);
    }
    /// Centroid of pixels matching a predicate; count 0 when none.
    template <class F>
    std::pair<Vec2, int> Centroid(F match) const {
        Vec2 sum(0);
        int count = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (match(At(x, y))) {
                    sum += Vec2(x, y);
                    ++count;
                }
        return {count ? sum / static_cast<float>(count) : sum, count};
    }

    static HeadlessContext* s_context;
    std::vector<uint8_t> m_pixels;
};

// Being inline, this definition can appear in each test source that includes the header and still
// yield one shared pointer.
inline HeadlessContext* RenderTest::s_context = nullptr;

// The bounds leave room for rounding and slight blending, but reject a half-covered edge pixel on
// black, which has red near 128.
inline bool IsRed(const Rgba& p) {
    return p.r > 200 && p.g < 40 && p.b < 40;
}

}  // namespace render_test
