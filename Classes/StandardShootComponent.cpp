/*
 * Keeps a clock of its own and fires the parent tank's bullet through the current scene's pool
 * when the tank is visible, not reloading and past `nextShotTime`.
 */
#include "StandardShootComponent.h"

#include "BulletCache.h"
#include "Entity.h"
#include "GameScene.h"
#include "engine/base/Log.h"

using namespace engine;

bool StandardShootComponent::init() {
    if (!Sprite::init()) return false;
    scheduleUpdate();
    return true;
}

void StandardShootComponent::update(float dt) {
    elapsed += dt;
    Entity* tank = Entity::from(getParent());
    if (!tank) {
        Log::assertFailed("node is not a Entity", "Classes/StandardShootComponent", __LINE__);
        return;
    }
    // The clock has already advanced, so time spent hidden or reloading counts: after a shot at
    // 3.1 the next may go once `elapsed` exceeds 5.1.
    if (!tank->isVisible() || tank->getReload() || !(elapsed > nextShotTime)) return;
    GameScene* scene = GameScene::getCurrentGameScene();
    BulletCache* pool = scene ? scene->getBulletCache() : nullptr;
    // Without a pool no bullet would ever clear the flag, so it is not set.
    if (!pool) return;
    tank->setReload(true);
    nextShotTime = elapsed + kShotInterval;
    pool->shootBulletFrom(tank->getStartPos(), tank->getBulletVelocity(), bulletFrameName, false, tank);
}
