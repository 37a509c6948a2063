// A material file.
#include "ContentFile.h"
#include "engine/render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "materials/input.json";
    engine::AssetDatabase& db = fuzz::FreshDatabase(name, data, size);
    // A material that loads ends the run; only a failed load has its reported errors checked.
    if (!db.LoadAsset<engine::Material>(name)) fuzz::ExpectErrorsNaming(name, 0);
    return 0;
}
