// An animator controller, driven by an animator through every parameter it declares, with
// ordinary and extreme values and frame times.
#include <cmath>
#include <iterator>
#include <limits>

#include "ContentFile.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/SceneObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "animations/input.json";
    engine::AssetDatabase& db = fuzz::FreshDatabase(name, data, size);
    auto controller = db.LoadAsset<engine::AnimatorController>(name);
    if (!controller) {
        fuzz::ExpectErrorsNaming(name, 0);
        return 0;
    }
    engine::SceneObject racer("Racer");
    auto body = std::make_unique<engine::SceneObject>("Body");
    racer.AddChild(std::move(body));
    auto* animator = racer.AddComponent<engine::Animator>();
    animator->controller = controller;
    const float values[] = {0, 1, -1, 100, 1e30f, std::numeric_limits<float>::infinity()};
    // Indexed by the same `i` as `values`, so both arrays must keep the same length. The last two
    // entries stand in for 1e30 and infinity, which an int cannot hold.
    const int whole[] = {0, 1, -1, 100, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    const float steps[] = {1.0f / 60, 0.5f, 0, 1e30f};
    int round = 0;
    // Each round sets every declared parameter and then evaluates once, so the animator sees six
    // complete sets of values.
    for (size_t i = 0; i < std::size(values); ++i) {
        const float value = values[i];
        for (const engine::AnimatorParameter& p : controller->parameters) {
            switch (p.type) {
                case engine::AnimatorParameterType::Float:
                    animator->SetFloat(p.name, value);
                    break;
                case engine::AnimatorParameterType::Int:
                    animator->SetInteger(p.name, whole[i]);
                    break;
                case engine::AnimatorParameterType::Bool:
                    // True for 1, 100, 1e30 and infinity, false for 0 and -1, so the flag changes
                    // both ways during a run.
                    animator->SetBool(p.name, value > 0);
                    break;
                case engine::AnimatorParameterType::Trigger:
                    if (value > 0) animator->SetTrigger(p.name);
                    break;
            }
        }
        // Four steps cycle over six rounds: 1e30 seconds falls in the round of value 100, and
        // infinity is paired with 0.5.
        animator->Evaluate(steps[round++ % 4]);
    }
    return 0;
}
