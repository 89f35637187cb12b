// Enemy tanks: the ten types, random headings drawn from lrand48, turning about, the 2-second shot
// rule, freezing, the kind-D armour and dying with the scoring explosion. Also the power-up items
// and their manager: the order of kinds, the random choice, the delay and the shared lifetime.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Blast.h"
#include "Bullet.h"
#include "BulletCache.h"
#include "EnemyCache.h"
#include "GameManager.h"
#include "PlayerEntity.h"
#include "StandardMoveComponent.h"
#include "StandardShootComponent.h"
#include "Tool.h"
#include "ToolCache.h"
#include "support/AllocationCounter.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/CombatTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

bool shows(const Sprite* sprite, const char* frame) {
    return sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
}

class EnemyTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_NE(startField(Rows(26, std::string(26, '.'))), nullptr);
    }
    static StandardShootComponent* gunner(EnemyEntity* enemy) {
        return dynamic_cast<StandardShootComponent*>(enemy->getChildByTag(EnemyEntity::kShootComponentTag));
    }
    int visibleEnemyBullets() const {
        int count = 0;
        for (Bullet* bullet : pool()->getBullets()) count += bullet->isVisible() && !bullet->getIsPlayerBullet();
        return count;
    }
};

TEST_F(EnemyTest, TheTenTypes) {
    struct Case {
        EnemyType type;
        const char* frame;
        int speed, life, kind;
    } cases[] = {
        {ENEMY_A1, "enemyA11", 1, 1, 0}, {ENEMY_A2, "enemyA21", 1, 1, 0}, {ENEMY_B1, "enemyB11", 2, 1, 1},
        {ENEMY_B2, "enemyB21", 2, 1, 1}, {ENEMY_C1, "enemyC11", 1, 1, 2}, {ENEMY_C2, "enemyC21", 1, 1, 2},
        {ENEMY_D1, "enemyD11", 1, 1, 3}, {ENEMY_D2, "enemyD21", 1, 3, 3}, {ENEMY_D3, "enemyD31", 2, 3, 3},
        {ENEMY_D4, "enemyD41", 1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        EnemyEntity* enemy = EnemyEntity::createWithType(c.type);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getEnemyType(), c.type);
        EXPECT_EQ(enemy->getFrameName(), c.frame);
        EXPECT_TRUE(shows(enemy, (std::string(c.frame) + ".png").c_str()));
        EXPECT_EQ(enemy->getSpeed(), c.speed);
        EXPECT_EQ(enemy->getBulletSpeed(), 5);
        EXPECT_EQ(enemy->getLife(), c.life);
        EXPECT_EQ(enemy->getKind(), c.kind);
        EXPECT_TRUE(enemy->isVisible());
        EXPECT_NE(dynamic_cast<StandardMoveComponent*>(enemy->getChildByTag(EnemyEntity::kMoveComponentTag)), nullptr);
        ASSERT_NE(gunner(enemy), nullptr);
        EXPECT_EQ(gunner(enemy)->getBulletFrameName(), "bullet.png");
    }
    EnemyEntity* odd = EnemyEntity::createWithType(static_cast<EnemyType>(10));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getChildrenCount(), 0u) << "an unknown type gets no components";
    EXPECT_EQ(odd->getFrameName(), "");
}

TEST_F(EnemyTest, RandomHeadingsAreDrawnFromLrand48InTheOrder90_0_270_180) {
    EnemyEntity* enemy = placeEnemy(ENEMY_A1, {200, 200});
    const float headings[] = {90, 0, 270, 180};
    srand48(7);
    long draws[40];
    for (long& d : draws) d = lrand48();
    srand48(7);
    int seen[4] = {0, 0, 0, 0};
    for (long d : draws) {
        const int i = static_cast<int>(4.0 * (static_cast<double>(d) / 2147483648.0));
        enemy->changeDirection();
        EXPECT_EQ(enemy->getRotation(), headings[i]);
        ++seen[i];
    }
    for (int count : seen) EXPECT_GT(count, 0) << "every heading comes up, the current one included";
}

TEST_F(EnemyTest, TurningAbout) {
    struct Case {
        float from, to;
    } cases[] = {{0, 180}, {90, 270}, {180, 0}, {270, 90}, {45, 45}};
    EnemyEntity* enemy = placeEnemy(ENEMY_A1, {200, 200});
    for (const Case& c : cases) {
        enemy->setRotation(c.from);
        enemy->changeDirectionWithInteract();
        EXPECT_EQ(enemy->getRotation(), c.to) << c.from;
    }
}

TEST_F(EnemyTest, AnEnemyDrivesStraightOnAtItsSpeed) {
    EnemyEntity* fast = placeEnemy(ENEMY_B1, {200, 300}, 180);
    gunner(fast)->unscheduleUpdate();
    runFrames(10);
    EXPECT_EQ(fast->getPosition(), Vec2(200, 280));
    fast->setVisible(false);
    runFrames(10);
    EXPECT_EQ(fast->getPosition(), Vec2(200, 280)) << "hidden tanks stand";
}

TEST_F(EnemyTest, FiresInItsFirstFrameThenAfterItsBulletEndedAndTwoSecondsPassed) {
    EnemyEntity* enemy = placeEnemy(ENEMY_A1, {200, 100}, 0);  // facing the top edge, 300 points off
    enemy->getChildByTag(EnemyEntity::kMoveComponentTag)->unscheduleUpdate();
    runFrames(1);
    EXPECT_TRUE(enemy->getReload());
    EXPECT_EQ(visibleEnemyBullets(), 1);
    Bullet* shot = pool()->getBullets()[0];
    EXPECT_EQ(shot->getOwner(), enemy);
    EXPECT_EQ(shot->getPosition(), Vec2(200, 116)) << "from the muzzle";
    EXPECT_EQ(shot->getRotation(), 0.f);
    // The bullet leaves the field after about 60 frames; the next shot waits for two seconds.
    runSeconds(1.5f);
    EXPECT_FALSE(enemy->getReload());
    EXPECT_EQ(pool()->getNextBullet(), 1);
    runSeconds(0.45f);
    EXPECT_EQ(pool()->getNextBullet(), 1);
    runSeconds(0.1f);
    EXPECT_EQ(pool()->getNextBullet(), 2) << "more than two seconds after the first";
}

TEST_F(EnemyTest, ABulletStillInFlightHoldsTheNextShotBack) {
    EnemyEntity* enemy = placeEnemy(ENEMY_A1, {200, 100}, 0);
    enemy->getChildByTag(EnemyEntity::kMoveComponentTag)->unscheduleUpdate();
    runFrames(1);
    pool()->getBullets()[0]->setVelocity(Vec2(0, 0));  // hangs in the air
    runSeconds(4);
    EXPECT_EQ(pool()->getNextBullet(), 1);
    EXPECT_TRUE(pool()->isEnemyBulletCollidingWithRect(Rect(190, 110, 20, 20)));
    runFrames(1);
    EXPECT_EQ(pool()->getNextBullet(), 2) << "fires as soon as the bullet is gone";
}

TEST_F(EnemyTest, AFrozenEnemyResumesWhereItStoodWithItsClock) {
    EnemyEntity* enemy = placeEnemy(ENEMY_A1, {100, 300}, 180);  // its bullet misses the base
    runFrames(30);
    const Vec2 at = enemy->getPosition();
    const float clock = gunner(enemy)->getElapsed();
    enemy->PassAction();
    runSeconds(4.9f);
    EXPECT_EQ(enemy->getPosition(), at);
    EXPECT_FLOAT_EQ(gunner(enemy)->getElapsed(), clock);
    runSeconds(0.2f);
    EXPECT_FALSE(enemy->isScheduled(EnemyEntity::kInitActionKey));
    EXPECT_NE(enemy->getPosition(), at);
    EXPECT_GT(gunner(enemy)->getElapsed(), clock);
}

TEST_F(EnemyTest, HitsByTypeAndArmour) {
    struct Case {
        const char* name;
        EnemyType type;
        int life;
        bool destroyed;
        EnemyType after;
        int lifeAfter;
        const char* frame;
    } cases[] = {
        {"A1 goes", ENEMY_A1, 1, true, ENEMY_A1, 1, nullptr},
        {"B2 goes", ENEMY_B2, 1, true, ENEMY_B2, 1, nullptr},
        {"D2 at 3 becomes D4", ENEMY_D2, 3, false, ENEMY_D4, 2, "enemyD41.png"},
        {"D3 at 3 becomes D4", ENEMY_D3, 3, false, ENEMY_D4, 2, "enemyD41.png"},
        {"D2 at 2 becomes D1", ENEMY_D2, 2, false, ENEMY_D1, 1, "enemyD11.png"},
        {"D3 at 1 goes", ENEMY_D3, 1, true, ENEMY_D3, 1, nullptr},
        {"D4 at 2 becomes D1", ENEMY_D4, 2, false, ENEMY_D1, 1, "enemyD11.png"},
        {"D4 at 1 goes", ENEMY_D4, 1, true, ENEMY_D4, 1, nullptr},
        {"D1 goes", ENEMY_D1, 1, true, ENEMY_D1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnemyEntity* enemy = placeEnemy(c.type, {200, 200});
        enemy->setLife(c.life);
        const int count = GameManager::getInstance()->getCurrentEnemyCount();
        const int blasts = onMap<Blast>();
        enemy->gotHit();
        EXPECT_EQ(!enemy->isVisible(), c.destroyed);
        EXPECT_EQ(enemy->getEnemyType(), c.after);
        EXPECT_EQ(enemy->getLife(), c.lifeAfter);
        EXPECT_EQ(GameManager::getInstance()->getCurrentEnemyCount(), count - (c.destroyed ? 1 : 0));
        EXPECT_EQ(onMap<Blast>(), blasts + (c.destroyed ? 1 : 0)) << "only a destroyed tank explodes";
        if (c.frame) {
            EXPECT_TRUE(shows(enemy, c.frame));
        }
        enemy->removeFromParent();
    }
}

TEST_F(EnemyTest, AD3KeepsItsSpeedAndTheThirdHitScoresKindD) {
    EnemyEntity* enemy = placeEnemy(ENEMY_D3, {200, 200});
    GameManager* game = GameManager::getInstance();
    enemy->gotHit();
    enemy->gotHit();
    EXPECT_EQ(enemy->getSpeed(), 2);
    EXPECT_EQ(game->getScore(), 0);
    enemy->gotHit();
    EXPECT_EQ(game->getScore(), 400);
    EXPECT_EQ(game->getEnemyDKilled(), 1);
}

TEST_F(EnemyTest, DyingScoresTheKindAtOnce) {
    struct Case {
        EnemyType type;
        int points;
    } cases[] = {{ENEMY_A1, 100}, {ENEMY_B1, 200}, {ENEMY_C1, 300}, {ENEMY_D1, 400}};
    GameManager* game = GameManager::getInstance();
    int score = 0;
    for (const Case& c : cases) {
        placeEnemy(c.type, {200, 200})->die();
        score += c.points;
        EXPECT_EQ(game->getScore(), score);
    }
    EXPECT_EQ(game->getEnemyAKilled(), 1);
    EXPECT_EQ(game->getEnemyBKilled(), 1);
    EXPECT_EQ(game->getEnemyCKilled(), 1);
    EXPECT_EQ(game->getEnemyDKilled(), 1);
}

TEST_F(EnemyTest, ACarrierShotByThePlayerLeavesAnItemHalfASecondLaterWhereItWas) {
    EnemyEntity* carrier = placeEnemy(ENEMY_B2, {100, 200});
    carrier->retain();  // the spawner lets go of a destroyed tank
    for (Node* child : carrier->getChildren()) child->unscheduleUpdate();
    fire({100, 200}, {0, 0}, player(), true);
    runFrames(1);  // the spawner's check finds the bullet on the tank
    EXPECT_FALSE(carrier->isVisible());
    carrier->release();
    auto shownItems = [this] {
        int shown = 0;
        for (Tool* tool : tools()->getTools()) shown += tool->isVisible() && tool->getPosition() == Vec2(100, 200);
        return shown;
    };
    runSeconds(0.45f);
    EXPECT_EQ(shownItems(), 0);
    runSeconds(0.1f);
    EXPECT_EQ(shownItems(), 1);
}

TEST_F(EnemyTest, ACarrierDestroyedByTheMineLeavesNothing) {
    placeEnemy(ENEMY_C2, {100, 200});
    spawner()->removeAllEnemyActive();
    runSeconds(1);
    for (Tool* tool : tools()->getTools()) EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getEnemyCKilled(), 1);
}

using ToolTest = EnemyTest;

TEST_F(ToolTest, SixHiddenItemsInTheOrderOfKinds2_5_3_4_1_0) {
    const ToolKind order[] = {TOOL_TANK, TOOL_SPADE, TOOL_MINE, TOOL_PROTECT, TOOL_TIMER, TOOL_START};
    const char* frames[] = {"props-tank.png", "props-spade.png", "props-mine.png",
                            "props-protect.png", "props-timer.png", "props-start.png"};
    ASSERT_EQ(tools()->getTools().size(), 6u);
    ASSERT_EQ(tools()->getBatch()->getChildrenCount(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        Tool* tool = tools()->getTools()[i];
        EXPECT_EQ(tool->getKind(), order[i]);
        EXPECT_TRUE(shows(tool, frames[i]));
        EXPECT_FALSE(tool->isVisible());
        EXPECT_EQ(tools()->getBatch()->getChildren()[i], tool);
    }
    EXPECT_EQ(tools()->getTag(), GameScene::kToolCacheTag);
    EXPECT_EQ(Tool::createTool(static_cast<ToolKind>(6)), nullptr);
}

TEST_F(ToolTest, TheItemIsChosenByTheNextDraw) {
    srand48(3);
    long draws[12];
    for (long& d : draws) d = lrand48();
    srand48(3);
    for (long d : draws) {
        const size_t i = static_cast<size_t>(6.0 * (static_cast<double>(d) / 2147483648.0));
        for (Tool* tool : tools()->getTools()) tool->setVisible(false);
        tools()->createTool();
        EXPECT_TRUE(tools()->getTools()[i]->isVisible());
    }
}

TEST_F(ToolTest, TwoCarriersWithinTheDelayPutBothItemsAtTheLaterPoint) {
    tools()->createFunTool({50, 60});
    runSeconds(0.2f);
    tools()->createFunTool({300, 200});
    runSeconds(0.9f);
    int shown = 0;
    for (Tool* tool : tools()->getTools())
        if (tool->isVisible()) {
            ++shown;
            EXPECT_EQ(tool->getPosition(), Vec2(300, 200));
        }
    EXPECT_GE(shown, 1);
}

TEST_F(ToolTest, CarriersWithinTheDelayMakeNoAction) {
    long before = bench::allocationCount();
    tools()->createFunTool({50, 60});
    tools()->createFunTool({300, 200});
    EXPECT_EQ(bench::allocationCount() - before, 0) << "the stage's show delays are reused";
    tools()->createFunTool({100, 100});  // more than were made with the stage: one more is made
    runSeconds(0.6f);
    int shown = 0;
    for (Tool* tool : tools()->getTools()) shown += tool->isVisible() ? 1 : 0;
    EXPECT_GE(shown, 1);
    for (Tool* tool : tools()->getTools()) EXPECT_TRUE(!tool->isVisible() || tool->getPosition() == Vec2(100, 100));
}

TEST_F(ToolTest, TheSharedLifetimeCounter) {
    Tool* first = tools()->getTools()[0];
    Tool* second = tools()->getTools()[1];
    first->setVisible(true);
    first->scheduleUpdate();
    runSeconds(9.9f);
    EXPECT_TRUE(first->isVisible());
    runSeconds(0.2f);
    EXPECT_FALSE(first->isVisible()) << "gone after ten seconds";
    EXPECT_FLOAT_EQ(Tool::getTotal(), 0.f);

    // Two items age the counter twice as fast: the first to pass 10 s goes, the other runs on from 0.
    first->setVisible(true);
    first->scheduleUpdate();
    second->setVisible(true);
    second->scheduleUpdate();
    runSeconds(5.1f);
    EXPECT_NE(first->isVisible(), second->isVisible()) << "one of them went after five seconds";
    Tool* other = first->isVisible() ? first : second;
    runSeconds(9.8f);
    EXPECT_TRUE(other->isVisible());
    runSeconds(0.3f);
    EXPECT_FALSE(other->isVisible());

    // A taken item keeps counting until the threshold, and its count carries over.
    first->setVisible(true);
    first->scheduleUpdate();
    runSeconds(4);
    first->setVisible(false);
    runSeconds(1);
    EXPECT_NEAR(Tool::getTotal(), 5.f, 0.05f);
}

TEST_F(ToolTest, TheTankTakesTheFirstItemInOrderAndTheOtherOnTheNextFrame) {
    exposePlayer({200, 200});
    Tool* spade = tools()->getTools()[1];
    Tool* start = tools()->getTools()[5];
    for (Tool* tool : {spade, start}) {
        tool->setVisible(true);
        tool->setPosition(Vec2(205, 200));
    }
    runFrames(1);
    EXPECT_FALSE(spade->isVisible());
    EXPECT_TRUE(start->isVisible());
    EXPECT_TRUE(scene()->getHomeProtected());
    EXPECT_EQ(player()->getPlayerType(), PLAYER_TYPE_1);
    runFrames(1);
    EXPECT_FALSE(start->isVisible());
    EXPECT_EQ(player()->getPlayerType(), PLAYER_TYPE_2);
}

TEST_F(ToolTest, AnItemIsNotTakenDuringTheEntryShield) {
    enterPlayer();
    Tool* life = tools()->getTools()[0];
    life->setVisible(true);
    life->setPosition(player()->getPosition());
    runSeconds(2.5f);
    EXPECT_TRUE(life->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getLives(), 3);
    runSeconds(1);
    EXPECT_FALSE(life->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getLives(), 4);
}

}  // namespace
