/*
 * Registers the image component and exposes its enabled switch, colour, corner radius and pointer
 * setting to reflection.
 */
#include "engine/ui/Image.h"

#include "engine/content/Reflect.h"

namespace engine {

void Image::Reflect(TypeInfo<Image>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("color", &Image::color)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("pointerTarget", &Image::pointerTarget);
}

GR_REGISTER_COMPONENT(Image);

}  // namespace engine
