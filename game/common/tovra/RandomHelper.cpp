#include "game/common/tovra/RandomHelper.h"

namespace Tovra {

namespace {
// Owns every scope object ever made; they are never freed, only recycled through instances.
std::vector<std::unique_ptr<RandomHelper>>& AllScopes() {
    static std::vector<std::unique_ptr<RandomHelper>> all;
    return all;
}
}  // namespace

RandomHelper& RandomHelper::WithSeed(int seed) {
    RandomHelper* scope = nullptr;
    if (!instances.empty()) {
        scope = instances.back();
        instances.pop_back();
    } else {
        AllScopes().push_back(std::unique_ptr<RandomHelper>(new RandomHelper()));
        scope = AllScopes().back().get();
    }
    scope->m_randomState = engine::Random::state();
    engine::Random::InitState(seed);
    return *scope;
}

void RandomHelper::Dispose() {
    engine::Random::SetState(m_randomState);
    instances.push_back(this);
}

}  // namespace Tovra
