/*
 * Gives a racer a face that follows its race flags. Update derives one expression per frame from
 * the racer and its rivals, and Show switches the mouths and poses the brows when that expression
 * changes. The dizzy pupil roll is the part that moves every frame. Start must record the rest
 * poses before anything is posed, because all offsets are added to them and so never pile up.
 * Character is only read, apart from two bools set on its animator.
 */
#include "game/characters/RacerFace.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/characters/Character.h"
#include "game/world/World.h"

void RacerFace::Reflect(engine::TypeInfo<RacerFace>& t) {
    t.Field("mouthSmile", &RacerFace::mouthSmile)
        .Field("mouthSet", &RacerFace::mouthSet)
        .Field("mouthDizzy", &RacerFace::mouthDizzy)
        .Field("mouthGrin", &RacerFace::mouthGrin)
        .Field("mouthFrown", &RacerFace::mouthFrown)
        .Field("dizzyStars", &RacerFace::dizzyStars)
        .Field("browL", &RacerFace::browL)
        .Field("browR", &RacerFace::browR)
        .Field("pupilL", &RacerFace::pupilL)
        .Field("pupilR", &RacerFace::pupilR);
}

GR_REGISTER_COMPONENT(RacerFace);

namespace {

constexpr const char* STUNNED = "Stunned";
constexpr const char* LOST = "Lost";
// How far the pupils roll while dizzy (in the eye's own units) and how fast (turns a second).
constexpr float ROLL_RADIUS = 0.28f;
// One full round takes 1 / 1.5, about 0.67 s.
constexpr float ROLL_TURNS = 1.5f;

// A missing object is skipped, so a face may lack parts, and one already in the wanted state is
// not switched again.
void Activate(engine::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

// The order is the priority: a racer hit while aiming looks dizzy, and a winner looks happy even
// if still stunned.
RacerFace::Expression RacerFace::ExpressionFor(bool won, bool lost, bool stunned, bool aiming) {
    if (won) return Expression::Happy;
    if (lost) return Expression::Sad;
    if (stunned) return Expression::Dizzy;
    if (aiming) return Expression::Determined;
    return Expression::Smile;
}

// A racer has lost once any other racer in World::characters has won; its own win skips that
// search. The stun is read from the same time that blocks driving.
RacerFace::Expression RacerFace::ExpressionOf(const Character& racer, float now) {
    bool lost = false;
    if (!racer.win)
        for (const Character* other : World::characters)
            if (other != &racer && other->win) lost = true;
    return ExpressionFor(racer.win, lost, racer.disableMoveUntil > now, racer.aiming);
}

// A part that is not assigned leaves its Rest as it was, which is harmless as the posing code
// skips that part too.
void RacerFace::Start() {
    m_racer = engine::Ref<Character>(GetComponent<Character>());
    const auto rest = [](engine::Transform* t, Rest& r) {
        if (t) r = {t->localPosition(), t->localRotation()};
    };
    rest(browL.get(), m_browL);
    rest(browR.get(), m_browR);
    rest(pupilL.get(), m_pupilL);
    rest(pupilR.get(), m_pupilR);
}

void RacerFace::Update() {
    const Character* racer = m_racer.get();
    if (!racer) return;
    const float now = engine::Time::time();
    const Expression e = ExpressionOf(*racer, now);
    // While m_shown is false the face is applied whatever m_expression holds, so the first one is
    // not skipped for matching the initial value.
    if (!m_shown || e != m_expression) Show(e);

    if (engine::Animator* anim = racer->animator.get()) {
        const bool stunned = e == Expression::Dizzy;
        const bool lost = e == Expression::Sad;
        // The animator is written only on a change, and the assignment inside the call updates the
        // remembered value in the same step.
        if (stunned != m_stunned) anim->SetBool(STUNNED, m_stunned = stunned);
        if (lost != m_lost) anim->SetBool(LOST, m_lost = lost);
    }

    if (e == Expression::Dizzy) {
        // The two pupils roll round opposite ways.
        m_dizzyTime += engine::Time::deltaTime();
        // After 0.5 s the angle is 0.75 of a turn, which puts the left pupil at (0, -0.28) from
        // rest. Game time drives it, so slow motion slows the roll.
        const float a = m_dizzyTime * ROLL_TURNS * 2.0f * engine::PI;
        const engine::Vec3 roll(std::cos(a) * ROLL_RADIUS, std::sin(a) * ROLL_RADIUS, 0);
        if (engine::Transform* p = pupilL.get()) p->SetLocalPosition(m_pupilL.position + roll);
        if (engine::Transform* p = pupilR.get())
            p->SetLocalPosition(m_pupilR.position + engine::Vec3(-roll.x, roll.y, 0));
    }
}

// Every expression has its own mouth, so these comparisons turn one on and the others off.
void RacerFace::Show(Expression e) {
    m_expression = e;
    m_shown = true;
    Activate(mouthSmile.get(), e == Expression::Smile);
    Activate(mouthSet.get(), e == Expression::Determined);
    Activate(mouthDizzy.get(), e == Expression::Dizzy);
    Activate(mouthGrin.get(), e == Expression::Happy);
    Activate(mouthFrown.get(), e == Expression::Sad);
    Activate(dizzyStars.get(), e == Expression::Dizzy);
    PoseBrow(browL.get(), m_browL, -1, e);
    PoseBrow(browR.get(), m_browR, 1, e);
    if (e != Expression::Dizzy) {
        // Update stops moving the pupils once the dizziness ends, so they are centred here, and
        // the cleared time makes the next roll start from the same angle.
        m_dizzyTime = 0;
        if (engine::Transform* p = pupilL.get()) p->SetLocalPosition(m_pupilL.position);
        if (engine::Transform* p = pupilR.get()) p->SetLocalPosition(m_pupilR.position);
    }
}

void RacerFace::PoseBrow(engine::Transform* brow, const Rest& rest, float side, Expression e) {
    if (!brow) return;
    // `side` is -1 for the left brow: a positive tilt lowers the inner ends (a frown).
    float tilt = 0, lift = 0;
    switch (e) {
        case Expression::Determined: tilt = 20, lift = -0.012f; break;
        case Expression::Sad: tilt = -18, lift = 0.004f; break;
        case Expression::Happy: lift = 0.02f; break;
        // The tilt is multiplied by side again below, so side cancels out: both brows turn by +14
        // the same way while one rises and the other drops by 0.01. A determined face instead
        // mirrors them, -20 on the left and +20 on the right.
        case Expression::Dizzy: tilt = 14 * side, lift = 0.01f * side; break;
        case Expression::Smile: break;
    }
    brow->SetLocalPosition(rest.position + engine::Vec3(0, lift, 0));
    // Multiplying on the right applies the tilt in the brow's own resting frame, whatever angle it
    // was modelled at.
    brow->SetLocalRotation(rest.rotation * engine::Euler(0, 0, tilt * side));
}
