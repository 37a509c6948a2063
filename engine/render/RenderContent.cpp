// What content may set on the render components and how material files and built-in meshes are
// read (see docs/CONTENT.md). Kept here so game code including a renderer does not pull in the loader.
#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

// DepthTextureMode must be known by these names for the Camera field "depthTextureMode" registered
// below. The names are qualified because this line sits outside the engine namespace.
GR_REGISTER_ENUM(engine::DepthTextureMode, {{"None", engine::DepthTextureMode::None},
                                            {"Depth", engine::DepthTextureMode::Depth},
                                            {"DepthNormals", engine::DepthTextureMode::DepthNormals}});

namespace engine {

namespace {

// {"color": [r,g,b,a], "emission": [r,g,b,a], "unlit": false, "transparent": false}
std::shared_ptr<void> LoadMaterial(const nlohmann::json& file, ReadContext& ctx) {
    // The loop below calls it.key(), which nlohmann::json only allows on objects; an array would
    // make it throw.
    if (!file.is_object()) {
        ctx.Expected(file, "a material object");
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = ctx.file();
    // Only keys present in the file are visited, so a field left out keeps Material's default. A
    // misspelt key such as "colour" is a failure, not ignored, and the loop goes on after it, so
    // one load can report several mistakes.
    for (auto it = file.begin(); it != file.end(); ++it) {
        // The scope object lives to the end of the iteration, so the Read or Fail below runs with
        // this key entered.
        auto scope = ctx.Enter(it.key());
        if (it.key() == "color")
            ctx.Read(it.value(), m->color);
        else if (it.key() == "emission")
            ctx.Read(it.value(), m->emission);
        else if (it.key() == "unlit")
            ctx.Read(it.value(), m->unlit);
        else if (it.key() == "transparent")
            ctx.Read(it.value(), m->transparent);
        else
            ctx.Fail("unknown material field \"" + it.key() + "\"");
    }
    // One bad field rejects the whole material; a half-read one is never returned.
    return ctx.failed() ? nullptr : m;
}

// Turns a mesh name into the shared built-in: two renderers naming "cube" get the same Mesh
// object.
std::shared_ptr<void> ResolveMesh(const nlohmann::json& value, ReadContext& ctx) {
    std::string name;
    if (!ctx.ReadString(value, name)) return nullptr;
    auto mesh = Mesh::Get(name);
    if (!mesh)
        ctx.Expected(value, "a built-in mesh (cube, sphere, cylinder, capsule, plane, quad, ringSegment)");
    // A shared_ptr<void> cannot be made from a pointer to const, hence the cast. The mesh is still
    // shared and must not be written through the result. An unknown name comes out as null.
    return std::const_pointer_cast<Mesh>(mesh);
}

// The constants here and below exist for their initialisers, which make the registration calls
// during static initialisation.
[[maybe_unused]] const bool materials =
    AssetDatabase::RegisterLoader<Material>("materials", LoadMaterial, "material");
[[maybe_unused]] const bool meshes = AssetDatabase::RegisterKey<Mesh>("mesh", ResolveMesh);

// The strings are the names content uses: a C++ member can be renamed freely as long as its string
// stays.
[[maybe_unused]] const bool meshRenderer = RegisterComponent<MeshRenderer>("MeshRenderer", [](auto& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("spin", &MeshRenderer::spin);
});

[[maybe_unused]] const bool camera = RegisterComponent<Camera>("Camera", [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearColor", &Camera::clearColor)
        .Field("clearColorBuffer", &Camera::clearColorBuffer)
        .Field("depthTextureMode", &Camera::depthTextureMode)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("skyGradient", &Camera::skyGradient)
        .Field("skyColor", &Camera::skyColor)
        .Field("skyAngle", &Camera::skyAngle)
        .Field("fogStart", &Camera::fogStart)
        .Field("fogEnd", &Camera::fogEnd);
});

[[maybe_unused]] const bool light = RegisterComponent<Light>("Light", [](auto& t) {
    t.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("shadows", &Light::shadows);
});

}  // namespace

}  // namespace engine
