// A scene file, loaded into a running (windowless) engine and stepped a few frames.
#include "ContentFile.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Layers.h"
#include "engine/platform/HeadlessRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "scenes/input.json";
    engine::AssetDatabase& db = fuzz::FreshDatabase(name, data, size);
    {
        engine::HeadlessRunner runner(engine::HeadlessRunner::Options{});
        if (engine::LoadSceneFile(runner.scene(), name))
            runner.Step(3, 1.0f / 60.0f);
        else
            fuzz::ExpectErrorsNaming(name, 0);
    }
    db.Clear();  // before the next input's layer table
    return 0;
}
