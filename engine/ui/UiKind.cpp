#include "engine/ui/detail/UiKind.h"

#include <typeinfo>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"

namespace engine::detail {

namespace {

unsigned WorkOut(const Component& c) {
    unsigned kind = 0;
    if (dynamic_cast<const Canvas*>(&c)) kind |= UI_CANVAS;
    if (dynamic_cast<const GroupAlpha*>(&c)) kind |= UI_GROUP;
    if (dynamic_cast<const Slider*>(&c)) kind |= UI_SLIDER;
    if (dynamic_cast<const Image*>(&c)) kind |= UI_IMAGE;
    if (dynamic_cast<const TextLabel*>(&c)) kind |= UI_LABEL;
    if (dynamic_cast<const Button*>(&c)) kind |= UI_BUTTON;
    return kind;
}

// Open addressing on the class's type_info address. One address is one class; a class whose
// type_info has two addresses (across shared libraries) just takes two entries.
constexpr size_t SLOTS = 128;
constexpr size_t MAX_KEPT = SLOTS / 2;  // probes stay short

struct Table {
    const std::type_info* type[SLOTS] = {};
    uint8_t kind[SLOTS] = {};
    size_t kept = 0;
};

}  // namespace

unsigned UiKindOf(const Component& c) {
    thread_local Table table;
    const std::type_info* type = &typeid(c);
    size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) % SLOTS;
    for (;; i = (i + 1) % SLOTS) {
        if (table.type[i] == type) return table.kind[i];
        if (!table.type[i]) break;
    }
    const unsigned kind = WorkOut(c);
    if (table.kept < MAX_KEPT) {
        table.type[i] = type;
        table.kind[i] = static_cast<uint8_t>(kind);
        ++table.kept;
    }
    return kind;
}

}  // namespace engine::detail
