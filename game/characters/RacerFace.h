// The racer's face, from what the Character on the same object is doing: set and frowning
// while it aims, dizzy while a stun holds it (stars over its head, pupils rolling), beaming on
// a win and glum when the other racer has won; a small smile otherwise. One mouth shows at a
// time. It also sets the animator's bools "Stunned" and "Lost", which the racer's controller
// turns into its stunned and lose poses. Only looks change: the racer's driving is untouched.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class Character;

class RacerFace : public engine::Behaviour {
public:
    enum class Expression { Smile, Determined, Dizzy, Happy, Sad };

    /// The mouths, one per expression (any may be missing: nothing shows for it).
    engine::Ref<engine::SceneObject> mouthSmile, mouthSet, mouthDizzy, mouthGrin, mouthFrown;
    /// Shown while dizzy.
    engine::Ref<engine::SceneObject> dizzyStars;
    engine::Ref<engine::Transform> browL, browR, pupilL, pupilR;

    /// What the face shows: a win beats a loss, which beats a stun, which beats aiming.
    static Expression ExpressionFor(bool won, bool lost, bool stunned, bool aiming);
    /// The racer's expression now: it has lost when another racer of the world has won.
    static Expression ExpressionOf(const Character& racer, float now);
    /// The expression applied last (Smile before the first frame).
    Expression expression() const { return m_expression; }

    static void Reflect(engine::TypeInfo<RacerFace>& t);

protected:
    void Start() override;
    void Update() override;

private:
    struct Rest {
        engine::Vec3 position{0, 0, 0};
        engine::Quat rotation{1, 0, 0, 0};
    };
    void Show(Expression e);
    void PoseBrow(engine::Transform* brow, const Rest& rest, float side, Expression e);

    engine::Ref<Character> m_racer;
    Expression m_expression = Expression::Smile;
    bool m_shown = false;
    bool m_stunned = false, m_lost = false;
    Rest m_browL, m_browR, m_pupilL, m_pupilR;
    float m_dizzyTime = 0;
};
