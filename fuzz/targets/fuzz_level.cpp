// A template or level file: built, then copied as Instantiate copies it.
#include "ContentFile.h"
#include "engine/content/Instantiate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "levels/input.json";
    engine::AssetDatabase& db = fuzz::FreshDatabase(name, data, size);
    if (const engine::SceneObject* root = db.LoadTemplate(name)) {
        engine::CloneMap map;
        auto copy = engine::CloneTree(*root, map);
    } else {
        fuzz::ExpectErrorsNaming(name, 0);
    }
    return 0;
}
