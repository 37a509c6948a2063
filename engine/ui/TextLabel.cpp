/*
 * Registers the label and its alignment names with reflection and turns a label's fields into the
 * TextStyle that drawing uses. The label draws nothing itself: UiModule collects enabled labels
 * and calls Style on each.
 */
#include "engine/render/TextStyle.h"
#include "engine/ui/TextLabel.h"

#include "engine/content/Reflect.h"
#include "engine/ui/UiModule.h"

GR_REGISTER_ENUM(engine::TextAlignment, {{"UpperLeft", engine::TextAlignment::UpperLeft},
                                         {"UpperCenter", engine::TextAlignment::UpperCenter},
                                         {"UpperRight", engine::TextAlignment::UpperRight},
                                         {"MiddleLeft", engine::TextAlignment::MiddleLeft},
                                         {"MiddleCenter", engine::TextAlignment::MiddleCenter},
                                         {"MiddleRight", engine::TextAlignment::MiddleRight},
                                         {"LowerLeft", engine::TextAlignment::LowerLeft},
                                         {"LowerCenter", engine::TextAlignment::LowerCenter},
                                         {"LowerRight", engine::TextAlignment::LowerRight}});

namespace engine {

TextStyle TextLabel::Style(float scale) const {
    TextStyle s;
    // Only the font size is scaled; lineSpacing is passed on as it stands.
    s.size = fontSize * scale;
    s.color = color;
    // The enumerators run row by row, three to a row, so the remainder picks the column and the
    // quotient the row: MiddleRight is 5, 5 % 3 = 2 gives Right and 5 / 3 = 1 gives Middle.
    // Reordering TextAlignment would break this.
    const int a = static_cast<int>(alignment);
    static constexpr TextAlignH H[3] = {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right};
    static constexpr TextAlignV V[3] = {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom};
    s.alignH = H[a % 3];
    s.alignV = V[a / 3];
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return s;
}

void TextLabel::OnEnable() {
    // Without the module no one would gather this label for drawing.
    UiModule::Ensure();
}

void TextLabel::Reflect(TypeInfo<TextLabel>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("text", &TextLabel::text)
        .Field("fontSize", &TextLabel::fontSize)
        .Field("color", &TextLabel::color)
        .Field("alignment", &TextLabel::alignment)
        .Field("wrap", &TextLabel::wrap)
        .Field("lineSpacing", &TextLabel::lineSpacing)
        .Field("pointerTarget", &TextLabel::pointerTarget);
}

GR_REGISTER_COMPONENT(TextLabel);

}  // namespace engine
