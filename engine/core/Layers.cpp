/*
 * Keeps one process-wide table of layer names, created on first use, that the name setter, the
 * lookups and the mask builder share. An unnamed layer holds an empty string.
 */
#include "engine/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, Layers::COUNT>& Names() {
    static std::array<std::string, Layers::COUNT> names = [] {
        std::array<std::string, Layers::COUNT> n{};
        n[0] = "Default";
        return n;
    }();
    return names;
}
}  // namespace

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) {
        int l = Layers::NameToLayer(n);
        // With "Default" on layer 0 and a name on layer 5, asking for both gives 1 | 32 = 33.
        if (l >= 0) m.value |= 1u << l;
    }
    return m;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < COUNT) Names()[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& Layers::Name(int layer) {
    static const std::string none;
    return layer >= 0 && layer < COUNT ? Names()[static_cast<size_t>(layer)] : none;
}

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots are empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < COUNT; ++i)
        if (Names()[static_cast<size_t>(i)] == name) return i;
    return -1;
}

void Layers::Reset() {
    Names() = {};
    Names()[0] = "Default";
}

}  // namespace engine
