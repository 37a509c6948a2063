// The bonus wheel of a level's finale: builds `partCount` valued points around its centre from
// one point template on its first frame, dealing the numbers so that, as far as a short search
// allows, no two neighbouring segments carry the same number. It spins the points steadily in a
// direction chosen at random on that frame, and shows them when a racer (player or opponent)
// enters its trigger. Nothing else in the game calls it; authored events may call Show,
// ShowInstant, Hide and HideInstant.
//
// Points authored as children of the circle are collected on creation but replaced by the
// generated ones on the first frame: they are left as they are, neither spun, shown nor hidden.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/bonus/BonusData.h"

namespace engine {
class Collider;
template <class T>
class TypeInfo;
}  // namespace engine
class BonusPoint;

class BonusCircle : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return FixedUpdateMessage; }
    /// Longest wall-clock time the first frame spends looking for an arrangement without equal
    /// neighbours, so that an impossible or unlucky set of numbers cannot stall the level's start.
    static constexpr double ARRANGEMENT_SEARCH_MS = 10;
    /// The most segments a wheel has: one a degree. The level check refuses more; a wheel that
    /// reaches the game unchecked makes this many and logs an error.
    static constexpr int32_t MAX_PART_COUNT = 360;

    /// The template of one segment; each copy sits with its origin at the circle's centre.
    engine::Ref<BonusPoint> bonusPointPrefab;
    /// The current points, in placement order.
    std::vector<engine::Ref<BonusPoint>> bonusPoints;
    /// Rotation of the first segment about the circle's axis, degrees.
    float angleOffset = 0;
    /// Degrees per second of game time.
    float rotationSpeed = 50;
    /// +1 or -1; drawn anew on the first frame.
    float direction = 1;
    /// The numbers and their materials, dealt in rotation over the segments.
    std::vector<BonusData> bonusDatas;
    int32_t partCount = 8;

    /// Makes a full set of `partCount` points and stores it in bonusPoints; a set made earlier
    /// stays in the scene, no longer spun, shown or hidden. With `partCount` positive and no
    /// `bonusDatas` (or no template) it makes none and logs why; above MAX_PART_COUNT it makes
    /// that many and logs an error. Each point is made where it stands on the wheel.
    void MakeFromCircleChildren();
    /// Every point: Show(false).
    void Show();
    /// Every point: Show(true).
    void ShowInstant();
    /// Every point: Hide(false, true).
    void Hide();
    /// Every point: Hide(true, true).
    void HideInstant();

    static void Reflect(engine::TypeInfo<BonusCircle>& t);

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    /// True if two cyclically adjacent entries are equal; a single entry is its own neighbour.
    static bool HasSameNumberNeighbours(const std::vector<int32_t>& numbers);
    /// The numbers dealt in rotation from bonusDatas, shuffled until no neighbours are equal or
    /// the search time is spent.
    std::vector<int32_t> ArrangeNumbers(int count) const;
    const BonusData* DataFor(int32_t bonus) const;

    // The step's turn for the angle it was worked out for: the same every step while the
    // speed, the direction and the step length stay.
    bool m_stepKnown = false;
    float m_stepAngle = 0;
    engine::Quat m_step{1, 0, 0, 0};
};
