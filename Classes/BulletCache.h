// The bullet pool of one stage: 50 bullets made up front, hidden in one sprite batch, handed out in
// a fixed ring order when a tank fires, and the tanks' per-frame question whether a bullet of the
// other side overlaps them. Once a frame, after every bullet has moved, it finds the bullets that
// meet a player's bullet. No bullet is made or freed during a stage.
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
    /// A pool of `count` bullets instead of the game's 50, to measure how a frame scales with them.
    static BulletCache* createWithCount(int count);
    /// Builds the batch on the texture of "bullet.png" and its 50 bullets; false (logged) when the
    /// frame is missing or no battle map is running.
    bool init() override;
    bool init(int count);

    virtual engine::SpriteBatchNode* getBatch() const { return batch; }
    virtual void setBatch(engine::SpriteBatchNode* value) { batch = value; }

    /// Starts the next bullet of the ring (in flight or not) from `start` with `velocity`; its
    /// heading follows the velocity.
    void shootBulletFrom(const engine::Vec2& start, const engine::Vec2& velocity, const std::string& frameName,
                         bool isPlayerBullet, Entity* owner);
    /// The same for the pool's bullet `index`, out of the ring's turn. A bullet is in flight from
    /// here until it is hidden; the pool's questions look only at bullets started here.
    void shootPooledBullet(int index, const engine::Vec2& start, const engine::Vec2& velocity,
                           const std::string& frameName, bool isPlayerBullet, Entity* owner);
    /// True when a visible player bullet overlaps `rect` (map points); that bullet leaves play.
    bool isPlayerBulletCollidingWithRect(const engine::Rect& rect);
    /// The same for enemy bullets.
    bool isEnemyBulletCollidingWithRect(const engine::Rect& rect);
    bool isBulletCollidingWithRect(const engine::Rect& rect, bool isPlayerBullet);
    /// True when a player bullet is in flight (visible).
    bool hasPlayerBulletInFlight() const;
    /// Every bullet in flight that overlaps a player's bullet vanishes with it, one pair per
    /// bullet: a bullet meeting several pairs with the first of them in pool order. Enemy bullets
    /// pass each other. Run once a frame, after the bullets' steps.
    void cancelMeetingBullets();

    /// The heading a bullet with `velocity` takes; `previous` when the velocity is zero.
    static float headingFor(const engine::Vec2& velocity, float previous);

    /// The pooled bullets in batch order (children of the batch; not owned here).
    const std::vector<Bullet*>& getBullets() const { return bullets; }
    int getNextBullet() const { return nextBullet; }

    BulletCache() = default;

private:
    struct Meeting {
        int first, second;  // pool indices; `first` is a player's bullet and the lower one if both are
    };
    // A bullet's place in the sweep: the left edge of its box this frame, and its pool index.
    struct Flight {
        float left;
        int index;
    };
    bool syncSweep();
    void sortByLeftEdge();
    void findMeetings();

    engine::SpriteBatchNode* batch = nullptr;  // child
    int nextBullet = 0;
    // The batch's children never change during a stage: kept typed so the per-frame queries cast nothing.
    std::vector<Bullet*> bullets;
    // Pool indices, ascending, of the bullets shot and not yet seen out of play: the per-frame
    // questions look at these few rather than at the whole pool.
    std::vector<int> airborne;
    std::vector<char> listedAirborne;  // by pool index
    // Those bullets in order of their boxes' left edges, the order kept from frame to frame so
    // that re-sorting is nearly free, and the pairs found. Sized once: a frame allocates nothing.
    std::vector<Flight> sweep;
    std::vector<char> listedInSweep;  // by pool index
    std::vector<engine::Rect> boxes;  // by pool index: this frame's, for the bullets in flight
    std::vector<char> players;        // by pool index: shot by the player's tank
    std::vector<Meeting> meetings;
};
