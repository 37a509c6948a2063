// A value with a relative weight, for WeightedRandom. Editable on components; a class may derive
// from it to carry more data and still be picked by WeightedRandom::Get2.
#pragma once

#include <utility>

namespace engine {
template <class R>
class RecordInfo;
}

namespace Tovra {

template <class T>
class WeightedElement {
public:
    T value{};
    float weight = 0;

    WeightedElement() = default;
    WeightedElement(T elementValue, float elementWeight)
        : value(std::move(elementValue)), weight(elementWeight) {}

    /// Authored as {"value": .., "weight": ..}; instantiated only where engine/content/Reflect.h
    /// is included.
    static void Reflect(engine::RecordInfo<WeightedElement>& r) {
        r.Field("value", &WeightedElement::value).Field("weight", &WeightedElement::weight);
    }
};

}  // namespace Tovra
