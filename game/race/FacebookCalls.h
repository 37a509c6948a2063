// Starts the social-network service when the scene is created and reports app activations.
#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeInfo;
}

class FacebookCalls : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<FacebookCalls>& t);

protected:
    void Awake() override;

private:
    void InitCallback();
    void OnHideGame(bool isGameShown);
};
