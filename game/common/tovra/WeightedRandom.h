// Picks one value from a sequence of weighted values, drawing once from the engine's global
// random generator.
//
// With r = (sum of weights) x u, u uniform in [0, 1], the walk subtracts each weight from r and
// picks the first element at which r <= 0: the boundary between two elements belongs to the
// earlier one, a zero-weight element is never picked unless u is 0 or every weight is 0 (then
// the first element is), and when rounding or negative weights leave r above 0 after the last
// element, the last element is picked.
//
// The sequence is walked two or three times, so it must yield the same elements each time. An
// empty sequence throws std::out_of_range (nothing can be picked).
#pragma once

#include <iterator>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <type_traits>

#include "engine/core/Random.h"
#include "game/common/tovra/WeightedElement.h"

namespace Tovra {

class WeightedRandom {
public:
    /// `elements`: a forward range of WeightedElement<T> (values, or pointers to them).
    template <class T, std::ranges::forward_range Elements>
    static T Get(const Elements& elements) {
        return Get2<T, WeightedElement<T>>(elements);
    }

    /// As Get, over elements of type T1, which is WeightedElement<T0> or derives from it.
    template <class T0, class T1, std::ranges::forward_range Elements>
    requires std::is_base_of_v<WeightedElement<T0>, T1>
    static T0 Get2(const Elements& elements) {
        float total = 0;
        for (const auto& e : elements) total += Element<T1>(e).weight;

        float r = total * engine::Random::value();
        for (const auto& e : elements) {
            const T1& element = Element<T1>(e);
            r -= element.weight;
            if (r <= 0) return element.value;
        }

        auto it = std::ranges::begin(elements);
        const auto end = std::ranges::end(elements);
        if (it == end) throw std::out_of_range("WeightedRandom: the sequence contains no elements");
        auto last = it;
        for (++it; it != end; ++it) last = it;
        return Element<T1>(*last).value;
    }

private:
    template <class T1, class E>
    static const T1& Element(const E& e) {
        if constexpr (std::is_convertible_v<const E&, const T1&>)
            return e;
        else
            return static_cast<const T1&>(*e);  // pointers and smart pointers
    }
};

}  // namespace Tovra
