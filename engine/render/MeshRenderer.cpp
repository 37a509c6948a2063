/*
 * Enabling a mesh renderer fetches the render module, creating it if needed.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderModule.h"

namespace engine {

void MeshRenderer::OnEnable() {
    RenderModule::Current();
}

}  // namespace engine
