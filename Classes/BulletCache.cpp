#include "BulletCache.h"

#include "Bullet.h"
#include "Entity.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

bool BulletCache::init() {
    if (!Sprite::init()) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("bullet.png");
    if (!frame) {
        ENGINE_LOG_ERROR("BulletCache: the sprite sheet has no \"bullet.png\"; no bullets this stage");
        return false;
    }
    batch = SpriteBatchNode::createWithTexture(frame->getTexture(), kBatchCapacity);
    addChild(batch);
    bullets.reserve(kBulletCount);
    for (int i = 0; i < kBulletCount; ++i) {
        Bullet* bullet = Bullet::createBullet();
        if (!bullet) return false;
        bullet->setVisible(false);
        batch->addChild(bullet);
        bullets.push_back(bullet);
    }
    nextBullet = 0;
    return true;
}

float BulletCache::headingFor(const Vec2& v, float previous) {
    // Later rules override earlier ones; shooters only ever pass one axis.
    float heading = previous;
    if (v.y > 0.f) heading = 0.f;
    if (v.y < 0.f) heading = 180.f;
    if (v.x > 0.f) heading = 90.f;
    if (v.x < 0.f) heading = 270.f;
    return heading;
}

void BulletCache::shootBulletFrom(const Vec2& start, const Vec2& velocity, const std::string& frameName,
                                  bool isPlayerBullet, Entity* owner) {
    if (!batch || batch->getChildrenCount() == 0) return;
    const auto& children = batch->getChildren();
    if (nextBullet >= static_cast<int>(children.size())) nextBullet = 0;
    auto* bullet = dynamic_cast<Bullet*>(children[static_cast<size_t>(nextBullet)]);
    if (!bullet) {
        Log::assertFailed("not a Bullet!", "Classes/BulletCache", __LINE__);
    } else {
        bullet->setRotation(headingFor(velocity, bullet->getRotation()));
        bullet->shootBullet(start, velocity, frameName, isPlayerBullet, owner);
    }
    if (++nextBullet >= static_cast<int>(children.size())) nextBullet = 0;
}

bool BulletCache::isBulletCollidingWithRect(const Rect& rect, bool isPlayerBullet) {
    for (Bullet* bullet : bullets) {
        if (!bullet->isVisible() || bullet->getIsPlayerBullet() != isPlayerBullet) continue;
        if (!bullet->getBoundingBox().intersectsRect(rect)) continue;
        bullet->takeOutOfPlay();
        return true;
    }
    return false;
}

bool BulletCache::hasPlayerBulletInFlight() const {
    for (const Bullet* bullet : bullets)
        if (bullet->isVisible() && bullet->getIsPlayerBullet()) return true;
    return false;
}

bool BulletCache::isPlayerBulletCollidingWithRect(const Rect& rect) { return isBulletCollidingWithRect(rect, true); }

bool BulletCache::isEnemyBulletCollidingWithRect(const Rect& rect) { return isBulletCollidingWithRect(rect, false); }
