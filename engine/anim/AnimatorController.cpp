/*
 * Looks up a controller's parameters and states by exact name in list order, so the first entry
 * wins when a name occurs twice.
 */
#include "engine/anim/AnimatorController.h"

namespace engine {

const AnimatorParameter* AnimatorController::FindParameter(std::string_view parameterName) const {
    for (const auto& p : parameters)
        if (p.name == parameterName) return &p;
    return nullptr;
}

int AnimatorController::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
