/*
 * Loads templates from a fixture folder and checks what the asset database makes of their render
 * components. One test instantiates a good template and compares the camera, light, mesh and
 * material values with the expected ones. The other loads broken templates and checks that the
 * load fails with an error naming the file and the position in it. No GL context is created here.
 */
#include <gtest/gtest.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

struct RenderContent : ::testing::Test {
    void SetUp() override {
        Log::SetEcho(false);
        AssetDatabase::Get().SetRoot(GR_FIXTURES_DIR "/render");
    }
    // The asset root and log echo are global, so they are put back for the tests that follow.
    // GoogleTest runs TearDown even when an ASSERT ended the test early.
    void TearDown() override {
        AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
        Log::SetEcho(true);
    }
};

TEST_F(RenderContent, CameraLightAndRenderersReadFromATemplateShareTheirMaterial) {
    Engine e;
    const SceneObject* tmpl = AssetDatabase::Get().LoadTemplate("templates/rig.json");
    ASSERT_NE(tmpl, nullptr);
    SceneObject* rig = Instantiate(*tmpl);
    auto* cam = rig->GetComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 50.0f);
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::Depth);
    EXPECT_EQ(rig->GetComponent<Light>()->intensity, 0.5f);
    auto renderers = rig->GetComponentsInChildren<MeshRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0]->mesh, Mesh::Get("cube"));
    ASSERT_TRUE(renderers[0]->material);
    EXPECT_EQ(renderers[0]->material->color, Color(1, 0, 0, 1));
    EXPECT_TRUE(renderers[0]->material->unlit);
    // This compares the pointers, not the contents: two equal copies of the material would fail.
    EXPECT_EQ(renderers[0]->material, renderers[1]->material) << "a material file is loaded once";
}

TEST_F(RenderContent, BrokenMaterialOrMeshNamesTheFileAndPosition) {
    struct Case {
        const char* file;
        const char* expected;
    };
    for (Case c : {Case{"templates/badmaterial.json", "materials/typo.json: /colour: unknown material field \"colour\""},
                   Case{"templates/badmesh.json", "templates/badmesh.json: /components/0/mesh/mesh: expected a built-in mesh"}}) {
        SCOPED_TRACE(c.file);
        // Cached assets and old errors are dropped for each case, so a message left by the
        // previous file cannot satisfy this one.
        AssetDatabase::Get().Clear();
        AssetDatabase::Get().ClearErrors();
        EXPECT_EQ(AssetDatabase::Get().LoadTemplate(c.file), nullptr);
        bool found = false;
        // rfind with position 0 can only match at the start, so this is a prefix test. Any
        // recorded error may match, and text after the expected part is allowed.
        for (const auto& err : AssetDatabase::Get().errors()) found |= err.rfind(c.expected, 0) == 0;
        EXPECT_TRUE(found) << "first error: " << (AssetDatabase::Get().errors().empty() ? "" : AssetDatabase::Get().errors().front());
    }
}

}  // namespace
