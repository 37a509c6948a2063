// The four states of an interface window.
#pragma once

#include <cstdint>

#include "engine/content/Reflect.h"

namespace Tovra {

enum class TovraWindowState : int32_t {
    Closed = 0,   // at the closed pose, canvas disabled
    Opening = 1,  // opening, or a closing transition running backwards
    Opened = 2,   // at the opened pose; the only state that blocks the pointer
    Closing = 3,  // closing, or an opening transition running backwards
};

}  // namespace Tovra

GR_REGISTER_ENUM(Tovra::TovraWindowState, {{"Closed", Tovra::TovraWindowState::Closed},
                                           {"Opening", Tovra::TovraWindowState::Opening},
                                           {"Opened", Tovra::TovraWindowState::Opened},
                                           {"Closing", Tovra::TovraWindowState::Closing}});
