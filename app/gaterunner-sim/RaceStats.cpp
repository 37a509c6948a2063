/*
 * Samples both racers each frame through the global GameManager and keeps running totals for
 * Report. The first frame that sees the race finished fixes the deciding time and margin, after
 * that frame's speeds are counted.
 */
#include "RaceStats.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"

namespace {

/// Below this a racer's top speed is not known yet; the racer's own cap stands in.
constexpr float MIN_KNOWN_SPEED = 0.5f;

}  // namespace

void RaceStats::Update(float now, float dt) {
    const GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->player || !gm->ai) return;
    if (gm->currentLevel.get() != m_level) {  // a new race (restart, next level) starts afresh
        *this = RaceStats();
        // Set after the reset, which nulls it; otherwise every frame would start afresh.
        m_level = gm->currentLevel.get();
    }
    const bool racing = gm->inputEnabled() && !gm->raceFinished;
    auto watch = [&](Racer& r, const Character& c) {
        if (racing && c.obstacleStop && c.moving) r.held += dt;
        // A stun counts when its end time moves later: going from 0 to 12.5 at time 12 adds one,
        // and the following frames add none until it is extended.
        if (c.disableMoveUntil > r.stunnedUntil + 1e-4f) {
            if (c.disableMoveUntil > now) ++r.stuns;
            r.stunnedUntil = c.disableMoveUntil;
        }
        if (const engine::Rigidbody* body = c.rigidbody()) r.topSpeed = std::max(r.topSpeed, body->velocity().z);
    };
    watch(m_player, *gm->player);
    watch(m_ai, *gm->ai);
    if (gm->raceFinished && m_decidedAt < 0) {
        m_decidedAt = now;
        // The loser's distance still to run, at the best speed it showed in this race.
        const bool aiWon = gm->ai->win;
        const Character& loser = aiWon ? *gm->player : *gm->ai;
        const Racer& r = aiWon ? m_player : m_ai;
        const engine::Transform* end = (aiWon ? gm->playerEndPosition : gm->aiEndPosition).get();
        const float left = end ? std::max(0.0f, end->position().z - loser.transform().position().z) : 0;
        // With 12 m left and a top speed of 6, the margin is 2 s. The floor on the fallback keeps
        // the divisor above zero.
        const float speed = r.topSpeed > MIN_KNOWN_SPEED ? r.topSpeed : std::max(loser.maxMoveSpeed, MIN_KNOWN_SPEED);
        m_margin = left / speed;
    }
}

void RaceStats::Report(nlohmann::json& summary) const {
    summary["decidedAt"] = m_decidedAt >= 0 ? nlohmann::json(m_decidedAt) : nlohmann::json(nullptr);
    summary["margin"] = m_decidedAt >= 0 ? nlohmann::json(m_margin) : nlohmann::json(nullptr);
    summary["heldSeconds"] = {{"player", m_player.held}, {"ai", m_ai.held}};
    summary["stuns"] = {{"player", m_player.stuns}, {"ai", m_ai.stuns}};
}
