// The player's tank: grades, lane snapping, the shield, power-up effects, being hit and losing lives.
#include <gtest/gtest.h>

#include <string>

#include "Blast.h"
#include "Born.h"
#include "EnemyCache.h"
#include "GameManager.h"
#include "PlayerEntity.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/BattleTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

class PlayerTest : public BattleTest {
protected:
    // The tank stays hidden until a test calls enterPlayer or shows it, so tests that need it in
    // play must do one of the two.
    void SetUp() override {
        BattleTest::SetUp();
        writeStage(1, openField());
        ASSERT_NE(startStage(1), nullptr);
        tank = player();
        ASSERT_NE(tank, nullptr);
        // The tank's own rules: no enemy comes onto this field.
        scene()->getEnemyCache()->cleanup();
    }

    // Only direct children are looked at, and the cast also accepts classes derived from T. The
    // comparison yields a bool, which adds 1 or 0.
    template <typename T>
    int childrenOfType(Node* parent) const {
        int count = 0;
        for (Node* child : parent->getChildren()) count += dynamic_cast<T*>(child) != nullptr;
        return count;
    }

    // A banner is recognised solely by its z order of 100 among the scene's direct children, so
    // anything else added to the scene at that order would be counted as well.
    int banners() const {
        int count = 0;
        for (Node* child : scene()->getChildren()) count += child->getLocalZOrder() == 100;
        return count;
    }

    PlayerEntity* tank = nullptr;
};

TEST_F(PlayerTest, TheStageBuildsAHiddenFirstGradeTankAtTheSpawnPoint) {
    EXPECT_EQ(tank->getPlayerType(), PLAYER_TYPE_1);
    EXPECT_EQ(tank->getPosition(), Vec2(144, 16));
    EXPECT_EQ(tank->getContentSize(), Size(32, 32));
    EXPECT_FALSE(tank->isVisible());
    EXPECT_EQ(tank->getLocalZOrder(), 1);
    EXPECT_EQ(tank->getTag(), GameScene::kPlayerTag);
}

// Each grade is reached in two ways, through the factory and by changing an existing tank, and
// both must give the same picture and speeds.
TEST_F(PlayerTest, GradesSetPictureAndSpeeds) {
    struct Case {
        PlayerType type;
        const char* frameName;
        int speed, bulletSpeed;
    } cases[] = {
        {PLAYER_TYPE_1, "tank11", 1, 5},
        {PLAYER_TYPE_2, "tank21", 2, 5},
        {PLAYER_TYPE_3, "tank31", 2, 6},
        {PLAYER_TYPE_4, "tank41", 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameName);
        PlayerEntity* made = PlayerEntity::createPlayer(c.type);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getFrameName(), c.frameName);
        EXPECT_EQ(made->getSpeed(), c.speed);
        EXPECT_EQ(made->getBulletSpeed(), c.bulletSpeed);
        EXPECT_EQ(made->getMode(), 0);
        // Protection is switched on beforehand so that the 0 expected below can only come from the
        // grade change.
        tank->setMode(1);
        tank->setPlayerType(c.type);
        EXPECT_EQ(tank->getFrameName(), c.frameName);
        EXPECT_EQ(tank->getSpeed(), c.speed);
        EXPECT_EQ(tank->getBulletSpeed(), c.bulletSpeed);
        EXPECT_EQ(tank->getMode(), 0) << "a grade change ends the shield's protection";
    }
    // The number is stored even though no grade matches it. The picture is still the one left by
    // the last case of the loop.
    tank->setPlayerType(static_cast<PlayerType>(7));
    EXPECT_EQ(tank->getPlayerType(), 7);
    EXPECT_EQ(tank->getFrameName(), "tank41") << "an unknown grade changes nothing else";
}

// A turn to a horizontal heading snaps y, and a turn to a vertical one snaps x, to multiples of
// 16. Here m is the whole part of the coordinate modulo 16. The two axes round up from different
// values, y from 8 and x from 7: y 23.9 gives m = 7 and goes down to 16, while x 23 also gives 7
// but goes up to 32.
TEST_F(PlayerTest, TurningSnapsOntoLanes) {
    struct Case {
        const char* name;
        float from, to;
        Vec2 at, expected;
    } cases[] = {
        {"y 23.9 rounds down (m = 7)", 0, 90, {100, 23.9f}, {100, 16}},
        {"y 24 rounds up (m = 8)", 0, 90, {100, 24}, {100, 32}},
        {"y to the left", 180, 270, {100, 39.5f}, {100, 32}},
        {"x 23 rounds up (m = 7)", 90, 0, {23, 100}, {32, 100}},
        {"x 22 rounds down (m = 6)", 90, 0, {22, 100}, {16, 100}},
        {"x going down", 270, 180, {150.9f, 100}, {144, 100}},
        {"reversing also snaps", 0, 180, {151, 100}, {160, 100}},
        {"already on a lane", 0, 90, {101, 48}, {101, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The qualified call goes past the tank's own setRotation, so setting the starting heading
        // does not snap anything.
        tank->Node::setRotation(c.from);
        tank->setPosition(c.at);
        tank->setRotation(c.to);
        EXPECT_EQ(tank->getPosition(), c.expected);
        EXPECT_EQ(tank->getRotation(), c.to);
    }
    // The last case left the tank at 90, so the call below is no change of heading and y keeps its
    // fraction.
    tank->setPosition(100, 23.9f);
    tank->setRotation(90);
    EXPECT_EQ(tank->getPosition(), Vec2(100, 23.9f)) << "the same heading again never snaps";
}

TEST_F(PlayerTest, AShieldEndsAfterItsTimeAndThenTheTankLooksForHits) {
    enterPlayer();
    runSeconds(3.1f);  // past the entry shield
    // The per-frame check is stopped by hand so that its return, seen at the end, is known to be
    // the work of the expiring shield.
    tank->unscheduleUpdate();
    tank->showArmor(3);
    ASSERT_NE(tank->getArmor(), nullptr);
    EXPECT_TRUE(tank->getArmor()->isVisible());
    EXPECT_EQ(tank->getArmor()->getPosition(), Vec2(16, 16));
    EXPECT_EQ(tank->getMode(), 1);
    EXPECT_FALSE(tank->isUpdateScheduled());
    // 2.9 seconds is just inside the shield's 3, and the further 0.2 takes the total to 3.1, just
    // past it.
    runSeconds(2.9f);
    EXPECT_EQ(tank->getMode(), 1);
    runSeconds(0.2f);
    EXPECT_EQ(tank->getMode(), 0);
    EXPECT_FALSE(tank->getArmor()->isVisible());
    EXPECT_TRUE(tank->isUpdateScheduled());
    Sprite* first = tank->getArmor();
    tank->showArmor(3);
    EXPECT_EQ(tank->getArmor(), first) << "the shield sprite is made once";
}

// The fourth star finds the tank at the top grade and leaves it there. Two tank power-ups raise
// the starting 3 lives to 5. Unknown numbers and a null argument change neither lives nor grade.
TEST_F(PlayerTest, PowerUpsThatNeedOnlyTheTankAndTheGameState) {
    for (PlayerType expected : {PLAYER_TYPE_2, PLAYER_TYPE_3, PLAYER_TYPE_4, PLAYER_TYPE_4}) {
        tank->applyPowerUp(PlayerEntity::kToolStart);
        EXPECT_EQ(tank->getPlayerType(), expected);
    }
    GameManager* game = GameManager::getInstance();
    tank->applyPowerUp(PlayerEntity::kToolTank);
    tank->applyPowerUp(PlayerEntity::kToolTank);
    EXPECT_EQ(game->getLives(), 5) << "lives may exceed three";
    tank->applyPowerUp(6);
    tank->applyPowerUp(-1);
    tank->changeStatus(nullptr);
    EXPECT_EQ(game->getLives(), 5);
    EXPECT_EQ(tank->getPlayerType(), PLAYER_TYPE_4);
}

TEST_F(PlayerTest, AProtectPowerUpDuringAShieldDoesNothingUnlessAGradeChangeEndedIt) {
    enterPlayer();
    runSeconds(3.1f);  // past the entry shield
    ASSERT_EQ(tank->getMode(), 0);
    tank->applyPowerUp(PlayerEntity::kToolProtect);
    EXPECT_EQ(tank->getMode(), 1);
    runSeconds(4);
    tank->applyPowerUp(PlayerEntity::kToolProtect);  // still shielded: no new shield
    // This makes 10.1 seconds since the first shield began. Had the second power-up started a
    // shield of its own, the tank would still be protected until second 14.
    runSeconds(6.1f);
    EXPECT_EQ(tank->getMode(), 0) << "the first shield ends ten seconds after it began";

    tank->applyPowerUp(PlayerEntity::kToolProtect);
    runSeconds(4);
    // Only the mode is cleared here, while the timer begun 4 seconds ago keeps running. The next
    // power-up is therefore accepted, but 6.1 seconds later the old timer reaches its ten seconds
    // and clears the mode again.
    tank->applyPowerUp(PlayerEntity::kToolStart);  // the grade change clears mode
    EXPECT_EQ(tank->getMode(), 0);
    tank->applyPowerUp(PlayerEntity::kToolProtect);
    EXPECT_EQ(tank->getMode(), 1);
    runSeconds(6.1f);
    EXPECT_EQ(tank->getMode(), 0) << "the older shield's pending end cuts the new one short";
}

// Grades 4 and 3 pay for a hit with one grade, taking on the lower grade's speeds, and cost
// neither a life nor an explosion. The tank is shown first so that the later check proves the hit
// did not hide it.
TEST_F(PlayerTest, UpperGradesDropAGradeWhenHit) {
    tank->setVisible(true);
    tank->setPlayerType(PLAYER_TYPE_4);
    tank->gotHit();
    EXPECT_EQ(tank->getPlayerType(), PLAYER_TYPE_3);
    EXPECT_EQ(tank->getSpeed(), 2);
    EXPECT_EQ(tank->getBulletSpeed(), 6);
    tank->gotHit();
    EXPECT_EQ(tank->getPlayerType(), PLAYER_TYPE_2);
    EXPECT_TRUE(tank->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getLives(), 3);
    EXPECT_EQ(childrenOfType<Blast>(map()), 0);
}

// Everything up to the star happens inside gotHit: the grade, place and heading are reset, the
// tank is hidden and its per-frame check stops. The tank comes back only after the delay, under a
// new shield. Position and heading are changed beforehand so that their reset can be seen.
TEST_F(PlayerTest, LowerGradesLoseALifeAndComeBackAtTheSpawnPoint) {
    enterPlayer();
    runSeconds(3.1f);
    tank->setPlayerType(PLAYER_TYPE_2);
    tank->setPosition(300, 200);
    tank->setRotation(90);
    tank->gotHit();
    EXPECT_EQ(tank->getPlayerType(), PLAYER_TYPE_1);
    EXPECT_FALSE(tank->isVisible());
    EXPECT_EQ(tank->getPosition(), Vec2(144, 16));
    EXPECT_EQ(tank->getRotation(), 0);
    EXPECT_FALSE(tank->isUpdateScheduled());
    EXPECT_EQ(GameManager::getInstance()->getLives(), 2);
    EXPECT_EQ(childrenOfType<Blast>(map()), 1);
    EXPECT_EQ(childrenOfType<Born>(map()), 1);
    runSeconds(GameScene::kShowPlayerDelay);
    runFrames(2);  // the delay's float sum may end a frame late
    EXPECT_TRUE(tank->isVisible());
    EXPECT_EQ(tank->getMode(), 1);
    EXPECT_EQ(banners(), 0);
}

TEST_F(PlayerTest, TheLastLifeEndsTheGameOnce) {
    GameManager* game = GameManager::getInstance();
    // With one life left the label already reads 0. Losing that life must not take the display
    // below zero, which the two extra frames at the end give it time to do.
    game->setLives(1);
    enterPlayer();
    EXPECT_EQ(scene()->getLivesLabel()->getString(), "0");
    tank->gotHit();
    EXPECT_EQ(game->getLives(), 0);
    EXPECT_TRUE(game->getOver());
    EXPECT_EQ(banners(), 1);
    EXPECT_EQ(childrenOfType<Born>(map()), 0) << "no new star";
    runFrames(2);
    EXPECT_EQ(scene()->getLivesLabel()->getString(), "0") << "the display stays at 0";
}

// The two causes come in the opposite order here. The tank still explodes and loses its life, but
// no second banner appears. Calling gameOver again adds neither a banner nor another explosion, so
// the count stays at two.
TEST_F(PlayerTest, NoSecondGameOverWhenTheBaseFellFirst) {
    GameManager* game = GameManager::getInstance();
    scene()->gameOver();
    EXPECT_EQ(banners(), 1);
    game->setLives(1);
    tank->gotHit();
    EXPECT_EQ(banners(), 1);
    scene()->gameOver();
    EXPECT_EQ(banners(), 1);
    EXPECT_EQ(childrenOfType<Blast>(map()), 2) << "the base's and the tank's";
}

}  // namespace
