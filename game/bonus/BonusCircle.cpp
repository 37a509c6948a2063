/*
 * Builds a ring of numbered points under one hub, turns them in step and passes show and hide
 * requests on to them. Start replaces whatever Awake collected with a generated set: the numbers
 * are arranged first, then each point is placed, given its number and material, and labelled. The
 * later methods work through bonusPoints, so only the current set is affected. Each physics step
 * turns the points themselves, not the hub, and then straightens their labels.
 */
#include "game/bonus/BonusCircle.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "engine/content/Instantiate.h"
#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/bonus/BonusPoint.h"
#include "game/characters/Character.h"
#include "game/common/tovra/utils/LoopHelper.h"

// The strings are the names authored content uses, so renaming one here means changing that
// content too.
void BonusCircle::Reflect(engine::TypeInfo<BonusCircle>& t) {
    t.Field("bonusPointPrefab", &BonusCircle::bonusPointPrefab)
        .Field("bonusPoints", &BonusCircle::bonusPoints)
        .Field("angleOffset", &BonusCircle::angleOffset)
        .Field("rotationSpeed", &BonusCircle::rotationSpeed)
        .Field("direction", &BonusCircle::direction)
        .Field("bonusDatas", &BonusCircle::bonusDatas)
        .Field("partCount", &BonusCircle::partCount)
        .Method("MakeFromCircleChildren", &BonusCircle::MakeFromCircleChildren)
        .Method("Show", &BonusCircle::Show)
        .Method("ShowInstant", &BonusCircle::ShowInstant)
        .Method("Hide", &BonusCircle::Hide)
        .Method("HideInstant", &BonusCircle::HideInstant);
}

GR_REGISTER_COMPONENT(BonusCircle);

void BonusCircle::Awake() {
    bonusPoints.clear();
    for (BonusPoint* point : GetComponentsInChildren<BonusPoint>()) bonusPoints.emplace_back(point);
}

// The points must exist before HideInstant, which walks bonusPoints. The direction is drawn after
// the shuffle has taken its own random numbers, so swapping these lines changes the results for a
// given seed.
void BonusCircle::Start() {
    MakeFromCircleChildren();
    HideInstant();
    direction = engine::Random::Range(0, 2) == 0 ? 1.0f : -1.0f;
}

void BonusCircle::MakeFromCircleChildren() {
    // A negative partCount counts as zero and leaves the wheel empty without an error.
    int count = partCount > 0 ? partCount : 0;
    bonusPoints.clear();
    if (count == 0) return;
    if (count > MAX_PART_COUNT) {
        engine::Log::Error("BonusCircle '" + sceneObject().name + "': partCount " + std::to_string(count) +
                           " is more than " + std::to_string(MAX_PART_COUNT) + "; the wheel has " +
                           std::to_string(MAX_PART_COUNT) + " segments");
        count = MAX_PART_COUNT;
    }
    // Must come before ArrangeNumbers, which takes a remainder by the size of bonusDatas.
    if (bonusDatas.empty() || !bonusPointPrefab) {
        engine::Log::Error("BonusCircle '" + sceneObject().name +
                           "': " + (bonusDatas.empty() ? "no bonusDatas" : "no bonusPointPrefab") + " for " +
                           std::to_string(count) + " segments; the wheel has no points");
        return;
    }

    const std::vector<int32_t> numbers = ArrangeNumbers(count);
    bonusPoints.reserve(numbers.size());
    engine::Transform& hub = transform();
    for (int j = 0; j < count; ++j) {
        // Made in place under the hub: a copy made at the centre and turned afterwards would put
        // every point's collider into the physics world on top of all the others.
        const float angle = static_cast<float>(j) / static_cast<float>(count) * 360.0f + angleOffset;
        const engine::Quat turn = engine::Euler(0, 0, angle);
        BonusPoint* point =
            engine::Instantiate(*bonusPointPrefab, hub.position(), hub.rotation() * turn, &hub);
        // A copy that could not be made leaves a gap at its angle; the other points keep their
        // places.
        if (!point) continue;
        // Set first, because both the material lookup and the label read it.
        point->value = numbers[j];
        engine::Transform& t = point->transform();
        t.SetLocalPosition(engine::Vec3(0, 0, 0));
        bonusPoints.emplace_back(point);
        if (const BonusData* data = DataFor(point->value); data && point->renderer)
            point->renderer->material = data->material;
        point->WriteLabel();
        // Must precede KeepLabelUpright, which undoes exactly this local rotation.
        t.SetLocalRotation(turn);
        point->KeepLabelUpright();
    }
}

std::vector<int32_t> BonusCircle::ArrangeNumbers(int count) const {
    std::vector<int32_t> numbers(count);
    // Deals the list round and round: with 10, 20, 50 and a count of 8 it gives 10, 20, 50, 10,
    // 20, 50, 10, 20.
    for (int j = 0; j < count; ++j) numbers[j] = bonusDatas[j % bonusDatas.size()].bonus;

    // Every index swaps with any position of the whole array, itself included; the first pass
    // always runs, and the arrangement of the last pass is kept even when time ran out first.
    auto shufflePass = [&numbers, count] {
        for (int j = 0; j < count; ++j) {
            // The upper bound is exclusive, so k is a valid index.
            const int k = engine::Random::Range(0, count);
            if (k != j) std::swap(numbers[j], numbers[k]);
        }
    };
    // std::exchange yields true once and then false, so the first check asks for a shuffle even if
    // the dealt order already has no equal neighbours. If all numbers are equal, no order can pass
    // and the time limit ends the search.
    bool firstPass = true;
    Tovra::Utils::LoopHelper::WhileWithTimeout(
        std::chrono::duration<double, std::milli>(ARRANGEMENT_SEARCH_MS),
        [&] { return std::exchange(firstPass, false) || HasSameNumberNeighbours(numbers); }, shufflePass);
    return numbers;
}

// The remainder joins the end to the start: 10, 20, 10 counts as a clash because the last entry
// meets the first.
bool BonusCircle::HasSameNumberNeighbours(const std::vector<int32_t>& numbers) {
    const size_t n = numbers.size();
    for (size_t k = 0; k < n; ++k)
        if (numbers[k] == numbers[(k + 1) % n]) return true;
    return false;
}

// The first entry with the number wins, so a number listed twice takes the material of its first
// listing. On nullptr the caller keeps the template's material.
const BonusData* BonusCircle::DataFor(int32_t bonus) const {
    for (const BonusData& data : bonusDatas)
        if (data.bonus == bonus) return &data;
    return nullptr;
}

void BonusCircle::FixedUpdate() {
    // Hidden and knocked-out points turn too, so the wheel keeps its shape whatever was hit.
    const float angle = rotationSpeed * engine::Time::fixedDeltaTime() * direction;
    // Every point turns by the same step: its rotation is worked out once (what Rotate would
    // do), and again only when the angle changes.
    if (!m_stepKnown || std::memcmp(&angle, &m_stepAngle, sizeof angle) != 0) {
        // The flag forces the first calculation, as a first angle of 0 would otherwise match the
        // initial m_stepAngle. At 50 degrees a second and a step of 0.02 s the angle is 1 degree,
        // or -1 when the direction is negative.
        m_stepKnown = true;
        m_stepAngle = angle;
        m_step = engine::Euler(engine::Vec3(0, 0, angle));
    }
    const engine::Quat step = m_step;
    for (const engine::Ref<BonusPoint>& point : bonusPoints)
        if (point) {
            // Multiplying on the right turns the point about its own z axis, which is the hub's
            // axis too, since the points were placed by z turns alone.
            point->transform().SetLocalRotation(point->transform().localRotation() * step);
            point->KeepLabelUpright();
        }
}

// The Character is looked for on the object that owns the collider. Each further entry calls Show
// again, which restarts the points' animations from their current scale.
void BonusCircle::OnTriggerEnter(engine::Collider& other) {
    if (other.sceneObject().GetComponent<Character>()) Show();
}

void BonusCircle::Show() {
    for (const engine::Ref<BonusPoint>& point : bonusPoints)
        if (point) point->Show(false);
}

void BonusCircle::ShowInstant() {
    for (const engine::Ref<BonusPoint>& point : bonusPoints)
        if (point) point->Show(true);
}

void BonusCircle::Hide() {
    for (const engine::Ref<BonusPoint>& point : bonusPoints)
        if (point) point->Hide(false, true);
}

// Leaves the points active at the hidden scale, unlike Hide, whose animation deactivates them at
// its end.
void BonusCircle::HideInstant() {
    for (const engine::Ref<BonusPoint>& point : bonusPoints)
        if (point) point->Hide(true, true);
}
