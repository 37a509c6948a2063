/*
 * Forwards draws and hook registrations to the current engine's RenderModule, and holds the screen
 * size in file-level variables that exist independently of any engine. Without a module, draws are
 * dropped and registrations return 0.
 */
#include "engine/render/Graphics.h"

#include "engine/render/RenderModule.h"

namespace engine {
namespace {
int g_width = 0, g_height = 0;
}

void Graphics::DrawMesh(std::shared_ptr<const Mesh> mesh, const Mat4& matrix, MaterialPtr material,
                        int layer) {
    if (!mesh || !material) return;
    if (RenderModule* m = RenderModule::Current())
        m->Queue(DrawItem{std::move(mesh), std::move(material), matrix, layer});
}

void Graphics::DrawText(const WorldText& text) {
    if (RenderModule* m = RenderModule::Current()) m->Queue(text);
}

int Graphics::AddWorldTextSource(WorldTextSource source) {
    RenderModule* m = RenderModule::Current();
    return m ? m->AddWorldTextSource(std::move(source)) : 0;
}

int Graphics::AddOverlayDrawer(OverlayDrawer drawer) {
    RenderModule* m = RenderModule::Current();
    return m ? m->AddOverlayDrawer(std::move(drawer)) : 0;
}

void Graphics::Remove(int id) {
    // Looks the module up with FindModule instead of Current, so that removing a hook does not
    // create a render module merely to search it.
    if (Engine* e = Engine::TryGet()) {
        if (RenderModule* m = e->FindModule<RenderModule>()) m->Remove(id);
    }
}

int Graphics::width() {
    return g_width;
}
int Graphics::height() {
    return g_height;
}

void Graphics::SetScreenSize(int width, int height) {
    g_width = width;
    g_height = height;
}

}  // namespace engine
