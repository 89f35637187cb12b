/*
 * Sets up fights by hand on a running battle stage: it draws the field, silences the spawner if
 * asked, places enemies and fires pool bullets for a chosen owner. startField or startStage has to
 * succeed first, because the helpers reach the pool, the spawner and the player through the
 * current scene without a null check. Sound effects are counted by comparing the ids of two marker
 * sounds.
 */
#include "support/CombatTest.h"

#include <sstream>

#include "BuildSettings.h"
#include "Bullet.h"
#include "BulletCache.h"
#include "EnemyCache.h"
#include "GameManager.h"
#include "PlayerEntity.h"
#include "SoundManager.h"
#include "Tool.h"
#include "ToolCache.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace battle::testing {

void CombatTest::SetUp() {
    BattleTest::SetUp();
    // The lifetime counter of the items lives for the process; every test starts it afresh.
    Tool::setTotal(0.f);
    SoundManager::setSoundPlay(true);
}

GameScene* CombatTest::startField(const Rows& rows, bool enemies) {
    writeStage(1, rows);
    GameScene* battle = startStage(1);
    // The first star is the spawner's only action; its per-frame bullet check keeps running.
    if (battle && !enemies) spawner()->stopAllActions();
    return battle;
}

// Level 3 with {1: 2} gives the key "leve3" holding key 1 with integer 2. The table has an entry
// for this level alone.
void CombatTest::writeEnemyTable(int level, const std::map<int, int>& types) {
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>leve" << level << "</key><dict>";
    for (const auto& [key, type] : types) plist << "<key>" << key << "</key><integer>" << type << "</integer>";
    plist << "</dict></dict></plist>";
    writeFile("AI/AI.plist", plist.str());
    // Repeated here so that the table is found even when the test writes no stage of its own.
    FileUtils::getInstance()->setSearchPaths({_root, FORTVALE_RESOURCES_DIR});
}

BulletCache* CombatTest::pool() const { return scene()->getBulletCache(); }

EnemyCache* CombatTest::spawner() const { return scene()->getEnemyCache(); }

ToolCache* CombatTest::tools() const { return scene()->getToolCache(); }

Bullet* CombatTest::fire(const Vec2& from, const Vec2& velocity, Entity* owner, bool playerBullet) {
    BulletCache* bullets = pool();
    // The slot is looked up before the shot, so the returned bullet does not depend on what firing
    // does to the pool's index.
    Bullet* next = bullets->getBullets()[static_cast<size_t>(bullets->getNextBullet())];
    owner->setReload(true);
    bullets->shootBulletFrom(from, velocity, "bullet.png", playerBullet, owner);
    return next;
}

EnemyEntity* CombatTest::placeEnemy(EnemyType type, const Vec2& at, float rotation) {
    EnemyEntity* enemy = EnemyEntity::createWithType(type);
    enemy->setRotation(rotation);
    enemy->setPosition(at);
    spawner()->getBatch()->addChild(enemy);
    // This enemy bypasses the spawner, so the count of enemies on the field is raised by hand.
    GameManager::getInstance()->addCurrentEnemyCountBy(1);
    return enemy;
}

EnemyEntity* CombatTest::idleEnemy(const Vec2& at) {
    EnemyEntity* enemy = placeEnemy(ENEMY_A1, at);
    // Only the children stop updating; the tank's own scheduling is left as it is.
    for (Node* child : enemy->getChildren()) child->unscheduleUpdate();
    return enemy;
}

void CombatTest::exposePlayer(const Vec2& at) {
    PlayerEntity* tank = player();
    tank->setPosition(at);
    tank->setVisible(true);
    tank->setMode(0);
    tank->scheduleUpdate();
}

void CombatTest::markSounds() { soundMark = SoundManager::playEffect(EFFECT_CLICK); }

// The marker sounds take ids too, hence the minus one: with the mark at 7, three effects take 8, 9
// and 10, the new marker gets 11, and 11 - 7 - 1 = 3. The new marker becomes the next mark, so
// repeated calls count separate stretches. An id of 0 on either side gives -1, as when
// markSounds() was not called.
int CombatTest::soundsPlayed() {
    // Every effect that plays takes the next id of the audio engine.
    unsigned int now = SoundManager::playEffect(EFFECT_CLICK);
    if (soundMark == 0 || now == 0) return -1;
    int played = static_cast<int>(now - soundMark) - 1;
    soundMark = now;
    return played;
}

int CombatTest::banners() const {
    int count = 0;
    for (Node* child : scene()->getChildren()) count += child->getLocalZOrder() == 100;
    return count;
}

}  // namespace battle::testing
