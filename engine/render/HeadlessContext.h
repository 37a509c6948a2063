// A GLES 3.0 context without any window (EGL surfaceless on Mesa) plus the renderer's
// offscreen target: for tests, screenshots and the headless simulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class HeadlessContext {
public:
    HeadlessContext() = default;
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;
    ~HeadlessContext();

    /// Makes the context current, initialises the Renderer and gives it a width x height
    /// offscreen target. False (with a log line, never a crash) when no EGL display, GLES 3
    /// context or target can be made. Only one context is live at a time.
    bool Init(int width, int height);
    /// Releases the renderer's GL objects and the context.
    void Shutdown();
    bool IsValid() const { return m_context != nullptr; }
    /// New offscreen size; it also becomes the frame size cameras and overlays use (Graphics).
    bool Resize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /// The last frame drawn, RGBA rows bottom to top.
    bool Capture(std::vector<uint8_t>& rgba);
    /// Captures and writes a PNG.
    bool SavePng(const std::string& path);

private:
    void* m_display = nullptr;
    void* m_context = nullptr;
    int m_width = 0, m_height = 0;
};

/// Writes RGBA bytes whose rows run bottom to top (as GL reads them) as a top-down PNG.
bool SavePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
