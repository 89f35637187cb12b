// The bullet pool of one stage: 50 bullets made up front, hidden in one sprite batch, handed out in
// a fixed ring order when a tank fires, and the tanks' per-frame question whether a bullet of the
// other side overlaps them. No bullet is made or freed during a stage.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace engine {
class SpriteBatchNode;
}

class Bullet;
class Entity;

class BulletCache : public engine::Sprite {
public:
    static constexpr int kBulletCount = 50;
    static constexpr int kBatchCapacity = 29;

    ENGINE_CREATE_FUNC(BulletCache)
    /// Builds the batch on the texture of "bullet.png" and its 50 bullets; false (logged) when the
    /// frame is missing or no battle map is running.
    bool init() override;

    virtual engine::SpriteBatchNode* getBatch() const { return batch; }
    virtual void setBatch(engine::SpriteBatchNode* value) { batch = value; }

    /// Starts the next bullet of the ring (in flight or not) from `start` with `velocity`; its
    /// heading follows the velocity.
    void shootBulletFrom(const engine::Vec2& start, const engine::Vec2& velocity, const std::string& frameName,
                         bool isPlayerBullet, Entity* owner);
    /// True when a visible player bullet overlaps `rect` (map points); that bullet leaves play.
    bool isPlayerBulletCollidingWithRect(const engine::Rect& rect);
    /// The same for enemy bullets.
    bool isEnemyBulletCollidingWithRect(const engine::Rect& rect);
    bool isBulletCollidingWithRect(const engine::Rect& rect, bool isPlayerBullet);
    /// True when a player bullet is in flight (visible).
    bool hasPlayerBulletInFlight() const;

    /// The heading a bullet with `velocity` takes; `previous` when the velocity is zero.
    static float headingFor(const engine::Vec2& velocity, float previous);

    /// The pooled bullets in batch order (children of the batch; not owned here).
    const std::vector<Bullet*>& getBullets() const { return bullets; }
    int getNextBullet() const { return nextBullet; }

    BulletCache() = default;

private:
    engine::SpriteBatchNode* batch = nullptr;  // child
    int nextBullet = 0;
    // The batch's children never change during a stage: kept typed so the per-frame queries cast nothing.
    std::vector<Bullet*> bullets;
};
