/*
 * Takes a stage's enemies from a list of hidden, ready-made tanks to the hand-over to the score. A
 * star lowers GameManager's count of enemies to come and raises its count of present ones; a
 * second later the first hidden tank in the list is shown and put in the batch. Timers add stars
 * while fewer than four are present, and update() tests the batch's tanks against player bullets.
 * A destroyed tank leaves both batch and list, and once both counts are zero the stage-end call
 * starts.
 */
#include "EnemyCache.h"

#include <algorithm>
#include <cstdlib>

#include "Born.h"
#include "BulletCache.h"
#include "EnemyEntity.h"
#include "GameManager.h"
#include "GameScene.h"
#include "SoundManager.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

const char* const EnemyCache::kFirstThreeKey = "firstThree";
const char* const EnemyCache::kContinueKey = "continueSpawn";

// Folds the slot into 0 to 2, negative ones too: -1 % 3 is -1, plus 3 is 2, so slot -1 gives the
// left point.
Vec2 EnemyCache::spawnPoint(int slot) {
    static const Vec2 kPoints[] = {{208.f, 400.f}, {400.f, 400.f}, {16.f, 400.f}};
    return kPoints[((slot % 3) + 3) % 3];
}

bool EnemyCache::init() {
    if (!Sprite::init()) return false;
    // Every stage draws the same random sequence.
    srand48(0);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("enemyA11.png");
    if (!frame) {
        ENGINE_LOG_ERROR("EnemyCache: the sprite sheet has no \"enemyA11.png\"; no enemies this stage");
        return false;
    }
    batch = SpriteBatchNode::createWithTexture(frame->getTexture(), kBatchCapacity);
    addChild(batch);
    pass.reserve(kBatchCapacity);
    // Each lambda refers to its own array element, which stays put as long as the cache does, and
    // reads the point on firing; addStar() sets it just before starting the call.
    for (Arrival& arrival : arrivals)
        arrival.call = std::make_unique<DelayedCall>(kStarToEnemyDelay, [this, &arrival] { spawnEnemy(arrival.point); });
    // stageEndScene is read when the delay ends, so checkStageEnd() sets it before starting.
    stageEnd = std::make_unique<DelayedCall>(kStageEndDelay, [this] { stageEndScene->showScore(); });
    initEnemies();
    initEnemySymbols();
    runAction(Sequence::create(DelayTime::create(kFirstStarDelay), CallFunc::create([this] { addStar(); })));
    scheduleUpdate();
    return true;
}

EnemyCache::~EnemyCache() {
    for (EnemyEntity* enemy : enemies) enemy->release();
}

void EnemyCache::initEnemies() {
    for (EnemyEntity* enemy : enemies) enemy->release();
    enemies.clear();
    enemies.reserve(kEnemiesPerStage);
    GameScene* scene = GameScene::getCurrentGameScene();
    for (int i = 1; i <= kEnemiesPerStage; ++i) {
        const int type = scene ? scene->getStageEnemyType(i) : 0;
        EnemyEntity* enemy = EnemyEntity::createWithType(static_cast<EnemyType>(type));
        if (!enemy) continue;
        enemy->setRotation(180.f);
        enemy->setVisible(false);
        enemy->retain();
        enemies.push_back(enemy);
    }
    ENGINE_LOG_DEBUG("Init Enemies : %d", static_cast<int>(enemies.size()));
}

void EnemyCache::initEnemySymbols() {
    for (int i = 0; i < kEnemiesPerStage; ++i) {
        Sprite* icon = Sprite::createWithSpriteFrameName("enemy.png");
        if (!icon) icon = Sprite::create();
        // Seven icons to a row, 20 points apart: icon 9 is column 2 of row 1, at (495, 380).
        icon->setPosition(455.f + 20.f * static_cast<float>(i % 7), 400.f - 20.f * static_cast<float>(i / 7));
        addChild(icon, 0, kIconTag + i);
    }
}

void EnemyCache::addStar() {
    GameManager* game = GameManager::getInstance();
    // Taken before the count drops: 20 left gives slot 0, 19 gives 1, 18 gives 2, 17 gives 0
    // again.
    const int slot = (kEnemiesPerStage - game->getEnemyRemain()) % 3;
    // Counted from the star on, so tanks still arriving fill places under the limit of four.
    game->setCurrentEnemyCount(game->getCurrentEnemyCount() + 1);
    game->setEnemyRemain(game->getEnemyRemain() - 1);
    const Vec2 point = spawnPoint(slot);
    Born* star = Born::createBorn();
    if (star) {
        star->setPosition(point);
        star->blast();
        addChild(star);
    }
    // The icons go from the last one back to the first.
    removeChildByTag(kIconTag + game->getEnemyRemain(), true);
    for (Arrival& arrival : arrivals) {
        if (arrival.call->isWaiting()) continue;
        arrival.point = point;
        arrival.call->startOn(this);
        return;
    }
    // More stars at once than enemies may be on the field: one more, made for this one.
    runAction(Sequence::create(DelayTime::create(kStarToEnemyDelay), CallFunc::create([this, point] { spawnEnemy(point); })));
}

void EnemyCache::spawnEnemy(const Vec2& point) {
    GameManager* game = GameManager::getInstance();
    ENGINE_LOG_DEBUG("Enemy Size : %d, Enemy Ramain : %d, Enemy Current : %d", static_cast<int>(enemies.size()),
                     game->getEnemyRemain(), game->getCurrentEnemyCount());
    // Killed tanks are hidden too, but takeOffField() drops them from the list right after die(),
    // so a hidden one found here has not entered yet.
    auto waiting = std::find_if(enemies.begin(), enemies.end(), [](EnemyEntity* e) { return !e->isVisible(); });
    if (waiting == enemies.end()) return;
    EnemyEntity* enemy = *waiting;
    enemy->setVisible(true);
    enemy->setPosition(point);
    batch->addChild(enemy);
    // Counting from 20, the first star leaves 19 to come, so the first tank starts the fill timer;
    // by the second tank 18 or fewer are left and the timer is not started again.
    if (game->getEnemyRemain() >= kEnemiesPerStage - 1)
        schedule([this](float dt) { spawnFirstThreeEnemy(dt); }, kFillInterval, kFirstThreeKey);
}

void EnemyCache::spawnFirstThreeEnemy(float) {
    GameManager* game = GameManager::getInstance();
    // Once four are present the two-second timer gives way to a check with interval 0, which runs
    // each frame and refills at most one place per frame.
    if (game->getCurrentEnemyCount() > kMostOnField - 1) {
        unschedule(kFirstThreeKey);
        schedule([this](float dt) { continueSpawnEnemy(dt); }, 0.f, kContinueKey);
    } else if (game->getEnemyRemain() >= 1) {
        addStar();
    }
}

void EnemyCache::continueSpawnEnemy(float) {
    GameManager* game = GameManager::getInstance();
    if (game->getCurrentEnemyCount() <= kMostOnField - 1 && game->getEnemyRemain() >= 1) addStar();
}

const std::vector<Node*>& EnemyCache::snapshotBatch(std::vector<Node*>& into) const {
    into.assign(batch->getChildren().begin(), batch->getChildren().end());
    return into;
}

void EnemyCache::takeOffField(EnemyEntity* enemy) {
    SoundManager::playEffect(EFFECT_BUZZ_ENEMY);
    auto found = std::find(enemies.begin(), enemies.end(), enemy);
    // The batch may hold the last reference once the list lets go: take it off the batch first.
    enemy->retain();
    batch->removeChild(enemy, true);
    if (found != enemies.end()) {
        enemies.erase(found);
        enemy->release();
    }
    enemy->release();
}

// die() must have lowered the present count before this runs. That count includes tanks still in
// their star, so the stage cannot end while one is due.
void EnemyCache::checkStageEnd() {
    GameManager* game = GameManager::getInstance();
    if (game->getEnemyRemain() > 0 || game->getCurrentEnemyCount() != 0) return;
    // Once is enough: the tally is only shown once per stage.
    if (stageEndScheduled) return;
    GameScene* scene = GameScene::getCurrentGameScene();
    if (!scene) return;
    stageEndScheduled = true;
    stageEndScene = scene;
    stageEnd->startOn(scene);
}

void EnemyCache::checkForBulletCollisions() {
    if (!batch || batch->getChildrenCount() == 0) return;
    GameScene* scene = GameScene::getCurrentGameScene();
    BulletCache* pool = scene ? scene->getBulletCache() : nullptr;
    // Most frames have no player bullet in flight: one look at the pool instead of one per enemy.
    if (!pool || !pool->hasPlayerBulletInFlight()) return;
    // takeOffField() removes children from the batch, so the loop walks a copy. A bullet that hits
    // leaves play, so it strikes one tank at most.
    for (Node* child : snapshotBatch(pass)) {
        if (!child->isVisible()) continue;
        auto* enemy = dynamic_cast<EnemyEntity*>(child);
        if (!enemy || !pool->isPlayerBulletCollidingWithRect(enemy->getBoundingBox())) continue;
        enemy->gotHit();
        // An armoured tank can survive gotHit() and stay visible; die() hides it.
        if (!enemy->isVisible()) takeOffField(enemy);
        checkStageEnd();
    }
    pass.clear();
}

void EnemyCache::update(float) { checkForBulletCollisions(); }

void EnemyCache::removeAllEnemyActive() {
    if (!batch) return;
    std::vector<Node*> field(batch->getChildren().begin(), batch->getChildren().end());
    for (Node* child : field) {
        auto* enemy = dynamic_cast<EnemyEntity*>(child);
        if (!enemy || !enemy->isVisible()) continue;
        // Straight to die() instead of gotHit(), so armour does not help and no bonus tool is
        // dropped.
        enemy->die();
        takeOffField(enemy);
        checkStageEnd();
    }
}

void EnemyCache::passAllEnemy() {
    if (!batch) return;
    // Freezing removes nothing from the batch, so no copy is needed.
    for (Node* child : batch->getChildren()) {
        auto* enemy = dynamic_cast<EnemyEntity*>(child);
        if (enemy && enemy->isVisible()) enemy->PassAction();
    }
}
