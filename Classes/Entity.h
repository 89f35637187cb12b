// The common base of every tank: speeds, the one-bullet flag, the muzzle and one frame's step, and
// the move that keeps a tank inside the battlefield and out of walls and other tanks. Positions are
// map points (origin bottom left of the tile map); tank frames are 32 x 32 points.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace engine {
class TMXLayer;
class TMXTiledMap;
}  // namespace engine

class Entity : public engine::Sprite {
public:
    /// `node` as an entity, or nullptr. Every tank's parts ask this each frame, so the two kinds
    /// of tank are recognised by their exact type before a full cast is tried.
    static Entity* from(engine::Node* node);

    /// Takes the current battle scene's tile map and its "bricksLayer"; false (reported) when the
    /// scene has no tile map, since a tank cannot move without one.
    bool init() override;

    virtual int getSpeed() const { return speed; }
    virtual void setSpeed(int value) { speed = value; }
    virtual int getBulletSpeed() const { return bulletSpeed; }
    virtual void setBulletSpeed(int value) { bulletSpeed = value; }
    virtual bool getReload() const { return reload; }
    virtual void setReload(bool value) { reload = value; }
    virtual int getLife() const { return life; }
    virtual void setLife(int value) { life = value; }
    virtual const std::string& getFrameName() const { return frameName; }
    virtual void setFrameName(const std::string& value) { frameName = value; }

    /// Enemy tanks override these: refused moves turn them (the player's tank just stays).
    virtual bool isEnemy() const { return false; }
    /// A new random heading after a clamp.
    virtual void changeDirection() {}
    /// Turns about when no side is free.
    virtual void changeDirectionWithInteract() {}

    /// One frame's step for the heading at `speed`, points per frame; (0, 0) off the four headings.
    engine::Vec2 getVelocity() const;
    /// The same at `bulletSpeed`.
    engine::Vec2 getBulletVelocity() const;
    /// The muzzle: the middle of the leading edge; (0, 0) off the four headings.
    engine::Vec2 getStartPos() const;

    /// Moves the tank to `wished` (clamped to the battlefield) unless the side it heads for is blocked.
    void updatePosition(engine::Vec2 wished);

    /// True when that side of a tank centred at `p` is blocked by a tile or another tank.
    bool checkUpCollision(const engine::Vec2& p);
    bool checkRightCollision(const engine::Vec2& p);
    bool checkDownCollision(const engine::Vec2& p);
    bool checkLeftCollision(const engine::Vec2& p);
    /// True when the tile under `q` blocks tanks (brick, steel, base); outside the field is free.
    bool checkCollision(const engine::Vec2& q);
    /// True when `q` lies on the 32 x 32 square of another visible tank (edges included).
    bool checkTankCollision(const engine::Vec2& q);
    /// (column, row) of `q`, row 0 at the top, as whole-numbered floats. Out of the map: reported,
    /// and `q` comes back unchanged.
    engine::Vec2 tilePosFromLocation(const engine::Vec2& q, engine::TMXTiledMap* map) const;

    /// The headings found free by the last updatePosition, in the order 0, 90, 270, 180.
    const std::vector<int>& getFreeDirections() const { return freeDirections; }
    engine::TMXTiledMap* getTileMapOfTank() const { return tileMap; }

    Entity() = default;

protected:
    /// Points per side of the square around a tank's centre that other tanks may not enter.
    static constexpr float kTankSquare = 32.f;
    /// How far ahead of the centre the probes lie, and how far either side of the centre line.
    static constexpr float kProbeAhead = 16.f;
    static constexpr float kProbeSide = 8.f;

    /// The tanks a step may run into, looked up once per step rather than once per probe.
    struct OtherTanks {
        const std::vector<engine::Node*>* enemies = nullptr;
        const engine::Node* player = nullptr;
    };
    OtherTanks findOtherTanks() const;
    bool coversTank(const engine::Vec2& q, const OtherTanks& tanks) const;
    bool sideBlocked(const engine::Vec2& tile1, const engine::Vec2& tile2, const engine::Vec2& tank,
                     const OtherTanks& tanks);

    int speed = 1;
    int bulletSpeed = 5;
    bool reload = false;
    int life = 1;
    std::string frameName;
    std::vector<int> freeDirections;
    engine::TMXTiledMap* tileMap = nullptr;    // the battle scene's map; outlives its tanks
    engine::TMXLayer* objectLayer = nullptr;   // its "bricksLayer"
    float tileMapHeightInPixels = 416.f;
    // Whether a tile stops a tank, by tile id (-1 not yet known): a tank asks about the tiles
    // ahead every step, and a map's tile properties never change.
    static constexpr int kKnownGids = 256;
    std::vector<signed char> blocksByGid;
    bool tileBlocks(int gid);
};
