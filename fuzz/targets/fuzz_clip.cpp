// An animation clip, sampled on a tree that has every object its tracks name, at ordinary and
// at hostile times.
#include <cmath>
#include <limits>
#include <memory>

#include "ContentFile.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

// Walks `path` one slash-separated name at a time and adds an object wherever the current one has
// no child of that name. Tracks with a common prefix therefore share objects: "A/B" then "A/C"
// gives one A with two children. An empty path adds nothing.
void MakePath(engine::SceneObject& root, const std::string& path) {
    engine::SceneObject* at = &root;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        engine::Transform* next = at->transform().FindChild(part);
        if (!next) {
            auto child = std::make_unique<engine::SceneObject>(part);
            // The pointer is taken first because the move below empties `child`.
            engine::SceneObject* raw = child.get();
            at->AddChild(std::move(child));
            at = raw;
        } else {
            at = &next->sceneObject();
        }
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "animations/input.json";
    engine::AssetDatabase& db = fuzz::FreshDatabase(name, data, size);
    auto clip = db.LoadAsset<engine::AnimationClip>(name);
    if (!clip) {
        fuzz::ExpectErrorsNaming(name, 0);
        return 0;
    }
    engine::SceneObject root("Root");
    // Each part uses up at least one character, so the limit keeps a path to at most 255 levels.
    for (const engine::ClipTrack& t : clip->tracks)
        if (t.path.size() < 256) MakePath(root, t.path);
    const float inf = std::numeric_limits<float>::infinity();
    const float times[] = {0,     -1,     0.25f, clip->length, clip->length * 3.5f,
                           1e30f, -1e30f, inf,   -inf,         std::nanf("")};
    // The first pass folds times through LocalTime; the second hands Sample the raw values,
    // infinities and NaN included.
    for (float t : times) clip->Sample(root.transform(), clip->LocalTime(t));
    for (float t : times) clip->Sample(root.transform(), t);
    return 0;
}
