/*
 * Decides whether a tank may take a step and what happens when it may not. init reads the map and
 * its brick layer from the current battle scene, so that scene must already hold its map when a
 * tank is created. updatePosition clamps the wished centre to the field, probes the four sides
 * around it for tiles and other tanks, and then either moves the tank or, for a blocked enemy,
 * only turns it. The probes of one step share a single lookup of the other tanks, and each tank
 * remembers in blocksByGid which tile ids stop it.
 */
#include "Entity.h"

#include <cstdlib>
#include <typeinfo>

#include "EnemyEntity.h"
#include "GameScene.h"
#include "PlayerEntity.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace {
// The four headings; a rotation off them neither steps nor has a side.
enum class Heading { UP, RIGHT, DOWN, LEFT, NONE };

// The comparison is exact, so a value such as 360 or -90 counts as NONE; code that turns a tank
// has to set one of these four numbers.
Heading headingOf(float rotation) {
    if (rotation == 0.f) return Heading::UP;
    if (rotation == 90.f) return Heading::RIGHT;
    if (rotation == 180.f) return Heading::DOWN;
    if (rotation == 270.f) return Heading::LEFT;
    return Heading::NONE;
}

// Y grows upward, so UP adds to it. A rotation of 270 with distance 5 gives (-5, 0).
Vec2 stepFor(float rotation, float distance) {
    switch (headingOf(rotation)) {
        case Heading::UP: return Vec2(0.f, distance);
        case Heading::RIGHT: return Vec2(distance, 0.f);
        case Heading::DOWN: return Vec2(0.f, -distance);
        case Heading::LEFT: return Vec2(-distance, 0.f);
        case Heading::NONE: break;
    }
    return Vec2::ZERO;
}

// A property the tile does not have counts as false.
bool propertyIsTrue(const ValueMap& properties, const char* name) {
    auto found = properties.find(name);
    return found != properties.end() && found->second.asBool();
}
}  // namespace

// typeid matches only the exact class, so an object of a class derived from either tank falls
// through to the dynamic_cast, which also yields nullptr for nodes that are no tank.
Entity* Entity::from(Node* node) {
    if (!node) return nullptr;
    const std::type_info& type = typeid(*node);
    if (type == typeid(EnemyEntity)) return static_cast<EnemyEntity*>(node);
    if (type == typeid(PlayerEntity)) return static_cast<PlayerEntity*>(node);
    return dynamic_cast<Entity*>(node);
}

bool Entity::init() {
    if (!Sprite::init()) return false;
    freeDirections.reserve(4);  // refilled every step: never grown during the battle
    blocksByGid.assign(kKnownGids, -1);
    speed = 1;
    bulletSpeed = 5;
    reload = false;
    life = 1;
    GameScene* scene = GameScene::getCurrentGameScene();
    // A missing scene and a child of another type both end as nullptr, so the one check below
    // covers them.
    tileMap = scene ? dynamic_cast<TMXTiledMap*>(scene->getChildByTag(GameScene::kTileMapTag)) : nullptr;
    if (!tileMap) {
        Log::assertFailed("Entity::init: node is not a TMXTiledMap!", "Classes/Entity", __LINE__);
        return false;
    }
    objectLayer = tileMap->getLayer("bricksLayer");
    // Positions count up from the bottom but tile rows count down from the top, so the conversion
    // needs the full height; 26 rows of 16 points would give 416.
    tileMapHeightInPixels = tileMap->getMapSize().height * tileMap->getTileSize().height;
    return true;
}

Vec2 Entity::getVelocity() const { return stepFor(getRotation(), static_cast<float>(speed)); }

Vec2 Entity::getBulletVelocity() const { return stepFor(getRotation(), static_cast<float>(bulletSpeed)); }

// A 32 x 32 tank at (100, 100) with rotation 90 has its muzzle at (116, 100).
Vec2 Entity::getStartPos() const {
    const Vec2& p = getPosition();
    const Size& size = getContentSize();
    switch (headingOf(getRotation())) {
        case Heading::UP: return Vec2(p.x, p.y + size.height / 2);
        case Heading::RIGHT: return Vec2(p.x + size.width / 2, p.y);
        case Heading::DOWN: return Vec2(p.x, p.y - size.height / 2);
        case Heading::LEFT: return Vec2(p.x - size.width / 2, p.y);
        case Heading::NONE: break;
    }
    return Vec2::ZERO;
}

void Entity::updatePosition(Vec2 p) {
    const Rect screen = GameScene::getScreenRect();
    Rect box = getBoundingBox();
    // Shifts the box by the screen rectangle's origin so that both are compared in the same space.
    // The test uses the tank's present place, not the wished one.
    box.origin += screen.origin;
    if (!box.intersectsRect(screen)) {
        // Off the field (never in play): nothing to collide with there.
        setPosition(p);
        return;
    }

    // The centre stays half a tank from each edge: with a width of 416 and a 32-point tank, x is
    // kept within 16 to 400.
    const float halfW = getContentSize().width / 2, halfH = getContentSize().height / 2;
    const float W = screen.size.width, H = screen.size.height;
    // An enemy turns once per clamped axis, so it may turn twice here.
    if (p.x < halfW) {
        p.x = halfW;
        if (isEnemy()) changeDirection();
    } else if (p.x > W - halfW) {
        p.x = W - halfW;
        if (isEnemy()) changeDirection();
    }
    if (p.y < halfH) {
        p.y = halfH;
        if (isEnemy()) changeDirection();
    } else if (p.y > H - halfH) {
        p.y = H - halfH;
        if (isEnemy()) changeDirection();
    }

    freeDirections.clear();
    // Looked up after the clamp and used for the four sides, which are probed around the clamped
    // wished centre rather than the present position.
    const OtherTanks tanks = findOtherTanks();
    const bool up = sideBlocked(p + Vec2(kProbeSide, kProbeAhead), p + Vec2(-kProbeSide, kProbeAhead),
                                p + Vec2(0.f, kProbeAhead), tanks);
    const bool right = sideBlocked(p + Vec2(kProbeAhead, kProbeSide), p + Vec2(kProbeAhead, -kProbeSide),
                                   p + Vec2(kProbeAhead, 0.f), tanks);
    const bool down = sideBlocked(p + Vec2(kProbeSide, -kProbeAhead), p + Vec2(-kProbeSide, -kProbeAhead),
                                  p + Vec2(0.f, -kProbeAhead), tanks);
    const bool left = sideBlocked(p + Vec2(-kProbeAhead, kProbeSide), p + Vec2(-kProbeAhead, -kProbeSide),
                                  p + Vec2(-kProbeAhead, 0.f), tanks);
    // The order of these pushes is the order getFreeDirections reports and the random index below
    // picks from.
    if (!up) freeDirections.push_back(0);
    if (!right) freeDirections.push_back(90);
    if (!left) freeDirections.push_back(270);
    if (!down) freeDirections.push_back(180);

    bool blocked = false;
    // The heading is read only now because a clamp may have turned an enemy: one turned from right
    // to up at the right edge is judged by its upper side and, if that is free, still takes the
    // clamped position.
    switch (headingOf(getRotation())) {
        case Heading::UP: blocked = up; break;
        case Heading::RIGHT: blocked = right; break;
        case Heading::DOWN: blocked = down; break;
        case Heading::LEFT: blocked = left; break;
        case Heading::NONE: break;
    }
    if (!blocked) {
        setPosition(p);
        return;
    }
    // A blocked tank keeps its old position, so the clamped point is dropped too; the player's
    // tank also keeps its heading.
    if (!isEnemy()) return;

    ENGINE_LOG_DEBUG("Driection Size: %d", static_cast<int>(freeDirections.size()));
    if (freeDirections.empty()) {
        changeDirectionWithInteract();
        return;
    }
    // lrand48 stays below 2^31, so r is below 1 and the index below the list's size. With three
    // free headings, r = 0.7 gives 2.1 and so index 2. The blocked heading is not in the list, so
    // the tank really turns.
    double r = static_cast<double>(lrand48()) / 2147483648.0;
    size_t index = static_cast<size_t>(r * static_cast<double>(freeDirections.size()));
    int heading = freeDirections[index];
    ENGINE_LOG_DEBUG("Direct choose: %d", heading);
    setRotation(static_cast<float>(heading));
}

// Two tile probes, 8 points either side of the centre line, catch a wall that covers only half of
// the front. Other tanks are tested at the middle alone, so one more than 16 points off the line
// does not block.
bool Entity::sideBlocked(const Vec2& tile1, const Vec2& tile2, const Vec2& tank, const OtherTanks& tanks) {
    // The second tile probe and the tank probe are only looked at while everything before is free.
    if (checkCollision(tile1)) return true;
    if (checkCollision(tile2)) return true;
    return coversTank(tank, tanks);
}

// This and the three checks below repeat the probe points of updatePosition but look up the tanks
// afresh; a change to the points has to be made in both places.
bool Entity::checkUpCollision(const Vec2& p) {
    return sideBlocked(p + Vec2(kProbeSide, kProbeAhead), p + Vec2(-kProbeSide, kProbeAhead), p + Vec2(0.f, kProbeAhead),
                       findOtherTanks());
}

bool Entity::checkRightCollision(const Vec2& p) {
    return sideBlocked(p + Vec2(kProbeAhead, kProbeSide), p + Vec2(kProbeAhead, -kProbeSide), p + Vec2(kProbeAhead, 0.f),
                       findOtherTanks());
}

bool Entity::checkDownCollision(const Vec2& p) {
    return sideBlocked(p + Vec2(kProbeSide, -kProbeAhead), p + Vec2(-kProbeSide, -kProbeAhead),
                       p + Vec2(0.f, -kProbeAhead), findOtherTanks());
}

bool Entity::checkLeftCollision(const Vec2& p) {
    return sideBlocked(p + Vec2(-kProbeAhead, kProbeSide), p + Vec2(-kProbeAhead, -kProbeSide),
                       p + Vec2(-kProbeAhead, 0.f), findOtherTanks());
}

bool Entity::checkCollision(const Vec2& q) {
    const Size field = GameScene::getScreenRect().size;
    // The map's edge is the clamp's business; a probe on or beyond it finds no tile.
    if (!(q.x > 0.f && q.x < field.width && q.y > 0.f && q.y < field.height)) return false;
    // Without a brick layer no tile blocks, and tileBlocks may rely on the map being there.
    if (!tileMap || !objectLayer) return false;
    int gid = objectLayer->getTileGIDAt(tilePosFromLocation(q, tileMap));
    // Id 0 marks an empty cell.
    if (gid == 0) return false;
    if (gid > 0 && gid < static_cast<int>(blocksByGid.size())) {
        signed char& known = blocksByGid[static_cast<size_t>(gid)];
        // Only the answer for an id is remembered; the cell's id is read anew on each probe, so a
        // tile changed during the battle is noticed. Ids without a slot are looked up each time.
        if (known < 0) known = tileBlocks(gid) ? 1 : 0;
        return known == 1;
    }
    return tileBlocks(gid);
}

bool Entity::tileBlocks(int gid) {
    const Value& properties = tileMap->getPropertiesForGID(gid);
    // Tiles without a property table do not block; the type is checked before the value is read as
    // a map.
    if (properties.getType() != Value::Type::MAP) return false;
    const ValueMap& table = properties.asValueMap();
    if (table.empty()) return false;
    return propertyIsTrue(table, "isBrick") || propertyIsTrue(table, "isSteel") || propertyIsTrue(table, "isBoss");
}

bool Entity::checkTankCollision(const Vec2& q) { return coversTank(q, findOtherTanks()); }

// The result points into the batch's own child list, so it must be used at once and not kept
// across a change of the children. Without a scene both pointers stay null and no tank is found.
Entity::OtherTanks Entity::findOtherTanks() const {
    OtherTanks tanks;
    GameScene* scene = GameScene::getCurrentGameScene();
    if (!scene) return tanks;
    if (Node* batch = scene->getEnemyBatch()) tanks.enemies = &batch->getChildren();
    tanks.player = scene->getDefaultPlayer();
    return tanks;
}

bool Entity::coversTank(const Vec2& q, const OtherTanks& tanks) const {
    auto covers = [this, &q](const Node* tank) {
        // The tank itself is in the searched set, so without the last test it could block its own
        // step; hidden tanks block nothing.
        if (!tank || !tank->isVisible() || tank == this) return false;
        const Vec2& c = tank->getPosition();
        const float half = kTankSquare / 2;
        // Edges count as inside: a tank at y = 100 heading up probes y = 116, which is the lower
        // edge of a tank centred at y = 132, so the two stop when they touch.
        return Rect(c.x - half, c.y - half, kTankSquare, kTankSquare).containsPoint(q);
    };
    if (tanks.enemies)
        for (const Node* enemy : *tanks.enemies)
            if (covers(enemy)) return true;
    return covers(tanks.player);
}

Vec2 Entity::tilePosFromLocation(const Vec2& q, TMXTiledMap* map) const {
    return GameScene::tileCoordinateFor(q, map, tileMapHeightInPixels, "Classes/Entity");
}
