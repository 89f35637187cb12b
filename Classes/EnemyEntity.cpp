/*
 * Builds an enemy tank from a table row and carries out what happens to it: turning, freezing,
 * losing armour, dying. Movement and shooting sit in two child components, so freezing just stops
 * the children's updates for a while. A hit either swaps the tank to a weaker armour stage or ends
 * in die(), which hides it and lowers the enemy count; taking it off the field is left to the
 * caller, which looks at its visibility.
 */
#include "EnemyEntity.h"

#include <cstdlib>

#include "Blast.h"
#include "GameManager.h"
#include "GameScene.h"
#include "StandardMoveComponent.h"
#include "StandardShootComponent.h"
#include "ToolCache.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

const char* const EnemyEntity::kInitActionKey = "initAction";

namespace {
struct TypeRow {
    const char* frameName;
    int speed;
    int life;
};

// Indexed by the EnemyType value, so the row order must match the enum.
const TypeRow kTypes[] = {
    {"enemyA11", 1, 1}, {"enemyA21", 1, 1}, {"enemyB11", 2, 1}, {"enemyB21", 2, 1}, {"enemyC11", 1, 1},
    {"enemyC21", 1, 1}, {"enemyD11", 1, 1}, {"enemyD21", 1, 3}, {"enemyD31", 2, 3}, {"enemyD41", 1, 2},
};
constexpr int kEnemyBulletSpeed = 5;

// lrand48() stays below 2^31, so the result is at least 0 and below 1; changeDirection() relies on
// that to keep its index within 0 to 3.
double randomDraw() { return static_cast<double>(lrand48()) / 2147483648.0; }
}  // namespace

EnemyEntity* EnemyEntity::createWithType(EnemyType type) {
    EnemyEntity* tank = EnemyEntity::create();
    if (!tank) return nullptr;
    const int index = static_cast<int>(type);
    if (index < 0 || index > 9) return tank;
    const TypeRow& row = kTypes[index];
    tank->setSpeed(row.speed);
    tank->setBulletSpeed(kEnemyBulletSpeed);
    tank->setLife(row.life);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(row.frameName) + ".png");
    if (frame) {
        tank->setSpriteFrame(frame);
        tank->enemyType = type;
        tank->setFrameName(row.frameName);
        tank->addChild(StandardMoveComponent::create(), 0, kMoveComponentTag);
        tank->addChild(StandardShootComponent::create(), 0, kShootComponentTag);
        tank->setVisible(true);
    }
    return tank;
}

bool EnemyEntity::init() { return Entity::init(); }

// Pairs of types share a kind: 4 and 5 give 2. Types 8 and 9 would give 4 and are held at 3, with
// 6 and 7.
int EnemyEntity::kindOf(EnemyType type) {
    const int kind = static_cast<int>(type) / 2;
    return kind > 3 ? 3 : kind;
}

void EnemyEntity::changeDirection() {
    static const float kHeadings[] = {90.f, 0.f, 270.f, 180.f};
    const int i = static_cast<int>(4.0 * randomDraw());
    setRotation(kHeadings[i]);
}

// Exact comparison works because the headings set in this class are these same four values;
// another angle is left as it is.
void EnemyEntity::changeDirectionWithInteract() {
    const float rotation = getRotation();
    if (rotation == 0.f) setRotation(180.f);
    else if (rotation == 90.f) setRotation(270.f);
    else if (rotation == 180.f) setRotation(0.f);
    else if (rotation == 270.f) setRotation(90.f);
}

void EnemyEntity::PassAction() {
    for (Node* child : getChildren()) child->unscheduleUpdate();
    // A second freeze only updates the pending end's interval: the first freeze's end holds.
    scheduleOnce([this](float dt) { initAction(dt); }, kFreezeSeconds, kInitActionKey);
}

void EnemyEntity::initAction(float) {
    for (Node* child : getChildren()) child->scheduleUpdate();
}

void EnemyEntity::setArmour(EnemyType type, int lifeLeft, const char* frame) {
    life = lifeLeft;
    enemyType = type;
    setSpriteFrame(frame);
}

void EnemyEntity::gotHit() {
    switch (enemyType) {
        case ENEMY_A2:
        case ENEMY_B2:
        case ENEMY_C2: {
            const Vec2 at = getPosition();
            die();
            GameScene* scene = GameScene::getCurrentGameScene();
            if (ToolCache* tools = scene ? scene->getToolCache() : nullptr) tools->createFunTool(at);
            break;
        }
        case ENEMY_D2:
        case ENEMY_D3:
            // From life 3 it takes three hits: to D4 with life 2, to D1 with life 1, then the
            // default case kills it.
            if (life == 3) setArmour(ENEMY_D4, 2, "enemyD41.png");
            else if (life == 2) setArmour(ENEMY_D1, 1, "enemyD11.png");
            else die();
            break;
        case ENEMY_D4:
            if (life == 2) setArmour(ENEMY_D1, 1, "enemyD11.png");
            else die();
            break;
        default: die(); break;
    }
}

void EnemyEntity::die() {
    GameManager::getInstance()->addCurrentEnemyCountBy(-1);
    setVisible(false);
    // Without a map the tank is still counted out and hidden, just without an explosion.
    if (!tileMap) return;
    Blast* blast = Blast::createBlast();
    if (!blast) return;
    blast->setPosition(getPosition());
    blast->boomAndShowScore(getKind());
    tileMap->addChild(blast, 2);
}
