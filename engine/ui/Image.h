// A filled rectangle in a canvas, optionally with rounded corners. Its alpha is multiplied by
// the enclosing groups' alpha. With pointerTarget it catches presses (so a panel over a button
// hides that button from the pointer), as long as its groups block the pointer.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

template <class T>
class TypeInfo;

class Image : public Behaviour {
public:
    Color color{1, 1, 1, 1};
    float cornerRadius = 0;  // canvas units; 0: square corners
    bool pointerTarget = true;

    static void Reflect(TypeInfo<Image>& t);
};

}  // namespace engine
