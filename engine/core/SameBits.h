// Whether two plain values are equal in every bit (so -0 differs from +0, and a NaN equals
// itself). Compared word by word inline: the values compared on hot paths are a few floats,
// where a call out to memcmp costs more than the comparison.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace engine {

namespace same_bits_detail {

template <size_t I, class T>
inline uint32_t Word(const T& v) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&v) + I * sizeof w, sizeof w);
    return w;
}

template <class T, size_t... I>
inline bool SameWords(const T& a, const T& b, std::index_sequence<I...>) {
    return ((Word<I>(a) ^ Word<I>(b)) | ...) == 0;
}

}  // namespace same_bits_detail

template <class T>
inline bool SameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint32_t) == 0);
    return same_bits_detail::SameWords(a, b, std::make_index_sequence<sizeof(T) / sizeof(uint32_t)>());
}

}  // namespace engine
