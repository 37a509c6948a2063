// Layers 0-31 with names (from the scene file's layer table) and layer masks.
// Shared by physics queries, cameras and content, so it lives in the core.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr bool operator==(const LayerMask&) const = default;

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    static constexpr LayerMask Of(int layer) { return LayerMask(layer >= 0 && layer < 32 ? 1u << layer : 0u); }
    /// Mask of the named layers; unknown names are ignored.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

class Layers {
public:
    static constexpr int COUNT = 32;
    /// Layer 0 is "Default" unless content renames it.
    static void SetName(int layer, std::string name);
    static const std::string& Name(int layer);
    /// -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// Back to only "Default" on layer 0.
    static void Reset();
};

}  // namespace engine
