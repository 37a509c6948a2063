// The renderer: a world pass (one directional light, ambient, shadow map, opaque then
// transparent, instancing) and a 2D overlay pass (rectangles and text). GLES 3.0 / WebGL2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace gl {
class GlRenderer;
}

class Renderer {
public:
    /// Counters of the last frame since BeginFrame (for tests and the debug overlay).
    struct Stats {
        int drawCalls = 0;      // world draw calls, shadow pass included
        int instances = 0;      // meshes drawn in the world pass (not the shadow pass)
        int shadowCasters = 0;  // meshes drawn into the shadow map
        int shadowTexels = 0;   // texels of the shadow map cleared and drawn (0: no shadow pass)
        int overlayItems = 0;
    };

    static Renderer& Get();

    /// Creates the GL objects. Needs a current GLES 3.0 context; returns false with a log line
    /// when it has none or a shader fails. Calling it again when ready does nothing.
    bool Init();
    /// Frees every GL object; call while the context is still current, before it goes away.
    void Shutdown();
    bool IsReady() const;
    /// The GL objects behind the renderer, for the render benchmark and tests (engine/render/gl).
    gl::GlRenderer& GlState();

    /// The font used for overlay and world text. Without a call the renderer uses the
    /// GR_FONT_FILE environment variable, then the font copied into the build.
    void SetFontFile(std::string path);
    /// The loaded font (loading it on first use); nullptr when no font can be read.
    /// Works without a GL context, so layout and measurement run anywhere.
    std::shared_ptr<Font> GetFont();

    /// Renders into an offscreen colour + depth target of this size from now on (headless
    /// capture); (0, 0) returns to the default framebuffer of the context.
    bool SetOffscreenTarget(int width, int height);
    /// Multisampling of the offscreen target: 0 (the default) draws one sample per pixel;
    /// 4 smooths edges for screenshots at about twice the fill cost on a software rasteriser.
    /// Applies to the current target at once (rebuilding it) and to later ones. Without a call,
    /// the GR_OFFSCREEN_SAMPLES environment variable gives the starting value.
    bool SetOffscreenSamples(int samples);
    /// Samples per pixel of the offscreen target as built (0 when not multisampled).
    int OffscreenSamples() const;

    /// Starts a frame of the given size: binds the target, sets the viewport, resets Stats.
    void BeginFrame(int width, int height);
    /// Draws one camera's view. Clears colour (unless view.clearColor is false) and depth.
    void DrawWorld(const RenderView& view, const DirectionalLight& light, const std::vector<DrawItem>& items,
                   const std::vector<WorldText>& texts = {});
    /// Draws the items in order over whatever is in the frame, in pixels (origin bottom-left).
    void DrawOverlay(const std::vector<OverlayItem>& items);

    /// Size of text set in `style`, wrapped at wrapWidth when style.wrap (pixels or units).
    TextMetrics MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0);

    /// The frame as RGBA bytes, rows bottom to top (GL order), width x height of the frame.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    int FrameWidth() const { return m_frameWidth; }
    int FrameHeight() const { return m_frameHeight; }
    const Stats& LastStats() const { return m_stats; }

    /// The engine's projection: camera space with +z forward (left-handed) to GL clip space.
    static Mat4 Projection(float fovDeg, float aspect, float nearZ, float farZ);

    ~Renderer();

private:
    Renderer();
    std::unique_ptr<gl::GlRenderer> m_gl;
    std::shared_ptr<Font> m_font;
    std::string m_fontFile;
    bool m_fontTried = false;
    int m_frameWidth = 0, m_frameHeight = 0;
    int m_offscreenSamples = 0;
    Stats m_stats;
};

}  // namespace engine
