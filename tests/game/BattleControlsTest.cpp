// The direction pad's sectors and touch rules, the fire button's checks, and the effects' timing.
#include <gtest/gtest.h>

#include <string>

#include "AnimationHelper.h"
#include "Blast.h"
#include "Born.h"
#include "GameManager.h"
#include "JoystickLayer.h"
#include "JoystickPad.h"
#include "PlayerEntity.h"
#include "engine/action/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/BattleTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

// The pad's centre in scene points; touches below are written as offsets from it, with y pointing
// up.
const Vec2 kPad(94, 94);

// Starts a uniform 26 x 26 stage for each test and picks out the control layer, its pad and the
// player's tank. The tank is still hidden at this point; a test that needs it in play calls
// enterPlayer.
class ControlsTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The stage has to be written before startStage reads it.
        writeStage(1, Rows(26, std::string(26, '.')));
        ASSERT_NE(startStage(1), nullptr);
        for (Node* child : scene()->getChildren())
            if (auto* found = dynamic_cast<JoystickLayer*>(child)) controls = found;
        // Stops here if the scene has no control layer, since the next line calls through the
        // pointer.
        ASSERT_NE(controls, nullptr);
        pad = controls->getPad();
        ASSERT_NE(pad, nullptr);
        tank = player();
    }

    JoystickLayer* controls = nullptr;
    JoystickPad* pad = nullptr;
    PlayerEntity* tank = nullptr;
};

// Angles grow clockwise from the right, so -90 is up and 90 is down. Each quarter includes its
// upper bound: 45 still means right (90) while 45.01 means down (180). The left quarter wraps
// around, taking in both 180 and -180 up to -135.
TEST(JoystickSectors, AnglesMapToHeadingsWithTheExactBounds) {
    struct Case {
        float angle, heading;
    } cases[] = {
        {0, 90},     {45, 90},      {45.01f, 180}, {135, 180}, {135.01f, 270}, {180, 270},
        {-180, 270}, {-135, 270},   {-134.99f, 0}, {-45, 0},   {-44.99f, 90},  {-90, 0},
        {90, 180},
    };
    for (const Case& c : cases) EXPECT_EQ(JoystickPad::headingForAngle(c.angle), c.heading) << "angle " << c.angle;
}

TEST_F(ControlsTest, TheLayoutPutsThePadAndTheFireButtonInTheLowerCorners) {
    EXPECT_EQ(pad->getPosition(), kPad);
    EXPECT_EQ(pad->getTouchRadius(), 64);
    EXPECT_EQ(pad->getPlayer(), tank);
    float w = controls->getFireItem()->getContentSize().width;
    EXPECT_GT(w, 0);
    // A button centred on this x leaves 30 points between its right edge and the side of the
    // 800-point screen.
    EXPECT_EQ(controls->getFireMenu()->getPosition(), Vec2(800 - w / 2 - 30, 70));
    EXPECT_EQ(controls->getFireItem()->getNormalImage()->getOpacity(), 100);
    EXPECT_EQ(controls->getFireItem()->getSelectedImage()->getOpacity(), 100);
}

TEST_F(ControlsTest, TouchesPickTheSectorOnAndOffTheDiagonals) {
    struct Case {
        const char* name;
        Vec2 offset;
        float heading;
    } cases[] = {
        {"centre", {0, 0}, 90},       {"up-right", {30, 30}, 0},   {"down-right", {30, -30}, 90},
        {"down-left", {-30, -30}, 180}, {"up-left", {-30, 30}, 270}, {"up", {1, 40}, 0},
        {"left", {-40, 1}, 270},      {"down", {-1, -40}, 180},    {"right", {40, -1}, 90},
    };
    for (const Case& c : cases) {
        touchDown(kPad + c.offset);
        EXPECT_TRUE(pad->isPressed()) << c.name;
        EXPECT_EQ(pad->getHeading(), c.heading) << c.name;
        touchUp(kPad + c.offset);
    }
}

TEST_F(ControlsTest, ATouchExactly64PointsAwayIsTakenAndOneFartherIsNot) {
    touchDown(kPad + Vec2(64, 0));
    EXPECT_TRUE(pad->isPressed());
    touchUp(kPad + Vec2(64, 0));
    // Every attempt uses its own touch id, so the state of one finger cannot pass for another's.
    // The limit is inclusive: 64 is taken, 64.1 is declined.
    touchDown(kPad + Vec2(0, -64), 2);
    EXPECT_TRUE(pad->isPressed());
    EXPECT_EQ(pad->getHeading(), 180);
    touchUp(kPad + Vec2(0, -64), 2);
    touchDown(kPad + Vec2(64.1f, 0), 3);
    EXPECT_FALSE(pad->isPressed());
    touchMove(kPad, 3);
    EXPECT_FALSE(pad->isPressed()) << "a declined touch is not heard again";
    touchUp(kPad, 3);
}

TEST_F(ControlsTest, SlidingOffThePadKeepsSteeringAndTheFirstLiftStops) {
    touchDown(kPad + Vec2(0, 30), 1);
    touchMove(Vec2(700, 400), 1);  // far off the pad, up and right of it: angle about -33, right
    EXPECT_EQ(pad->getHeading(), 90);
    touchDown(kPad + Vec2(-30, 0), 2);
    // The finger that acted last sets the heading: an offset of (-30, 0) is angle 180, thus left.
    EXPECT_EQ(pad->getHeading(), 270);
    touchUp(kPad + Vec2(-30, 0), 2);
    EXPECT_FALSE(pad->isPressed()) << "the first finger to lift stops the tank";
    touchUp(Vec2(700, 400), 1);
}

TEST_F(ControlsTest, ACancelledTouchReleasesThePad) {
    touchDown(kPad + Vec2(0, 20));
    ASSERT_TRUE(pad->isPressed());
    // The id must be the one touchDown used by default, or the cancel would not reach the pad's
    // touch.
    Director::getInstance()->dispatchTouch(Event::TouchCode::CANCELLED, 1, kPad + Vec2(0, 20));
    EXPECT_FALSE(pad->isPressed());
    Vec2 at = tank->getPosition();
    runFrames(3);
    EXPECT_EQ(tank->getPosition(), at);
}

TEST_F(ControlsTest, TouchesOnThePadAreNotSwallowed) {
    int heard = 0;
    auto* other = EventListenerTouchOneByOne::create();
    other->onTouchBegan = [&heard](Touch*, Event*) {
        ++heard;
        return false;
    };
    // Positive fixed priorities are served after the scene graph listeners, so this one hears the
    // touch only if the pad lets it through. It returns false to count the touch without claiming
    // it.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(other, 1);
    touchDown(kPad);
    EXPECT_TRUE(pad->isPressed());
    EXPECT_EQ(heard, 1);
    touchUp(kPad);
}

TEST_F(ControlsTest, AHeldPadLeavesAHiddenTankAtItsSpawnPoint) {
    // Guards the test's premise: if the tank had already appeared, holding the pad upward would be
    // free to move it.
    ASSERT_FALSE(tank->isVisible());
    touchDown(kPad + Vec2(0, 30));
    runFrames(5);
    touchUp(kPad + Vec2(0, 30));
    EXPECT_EQ(tank->getPosition(), Vec2(144, 16));
}

TEST_F(ControlsTest, FireNeedsAVisibleTankWithoutABulletInFlightAndABulletPool) {
    controls->fire();
    EXPECT_FALSE(tank->getReload()) << "hidden tank";
    enterPlayer();
    // The flag stands for a bullet in flight. Setting it by hand tests the refusal without waiting
    // for a real shot.
    tank->setReload(true);
    controls->fire();
    EXPECT_TRUE(tank->getReload());
    tank->setReload(false);
    tapNode(controls->getFireItem());
    EXPECT_TRUE(tank->getReload()) << "fired: the flag holds until the bullet ends";
    // Clears the flag by hand in place of the bullet's end, so that the missing pool is the one
    // thing left to prevent the next shot.
    tank->setReload(false);
    map()->removeChildByTag(GameScene::kBulletCacheTag);
    tapNode(controls->getFireItem());
    // Without a bullet pool nothing fires, so the flag stays clear and cannot lock up.
    EXPECT_FALSE(tank->getReload());
    EXPECT_TRUE(Log::capturedContains("getBulletCache: node is not a BulletCache!"));
}

TEST_F(ControlsTest, TheSpawnStarRunsOneSecondAndEndsOnItsFourthFrame) {
    Born* star = Born::createBorn();
    // The star takes itself off the map when it is done; the extra reference keeps the pointer
    // valid for the checks after that.
    star->retain();
    map()->addChild(star);
    SpriteFrame* first = SpriteFrameCache::getInstance()->getSpriteFrameByName("star1.png");
    SpriteFrame* fourth = SpriteFrameCache::getInstance()->getSpriteFrameByName("star4.png");
    EXPECT_TRUE(star->isFrameDisplayed(first));
    star->blast();
    runSeconds(0.97f);
    EXPECT_EQ(star->getParent(), map());
    EXPECT_TRUE(star->isFrameDisplayed(fourth));
    // Brings the total to 1.04 s, just past the star's one second.
    runSeconds(0.07f);
    EXPECT_EQ(star->getParent(), nullptr);
    star->release();
}

TEST_F(ControlsTest, ExplosionsRemoveThemselvesAndTheEnemyBlastAwardsAtOnce) {
    Blast* spark = Blast::createBlast();
    Blast* blast = Blast::createBlast();
    Blast* scored = Blast::createBlast();
    Blast* odd = Blast::createBlast();
    for (Blast* b : {spark, blast, scored, odd}) {
        // All four remove themselves at different times, and their parents are read afterwards, so
        // each is held until the end of the test.
        b->retain();
        map()->addChild(b, 2);
    }
    EXPECT_NE(spark->getTexture(), nullptr) << "boom0.png";
    spark->blast();
    blast->boom();
    GameManager* game = GameManager::getInstance();
    scored->boomAndShowScore(3);
    // Checked before any frame runs: the award belongs to the call, not to the end of the
    // animation. Type 3 gives 400 points and counts as a D kill.
    EXPECT_EQ(game->getScore(), 400);
    EXPECT_EQ(game->getEnemyDKilled(), 1);
    ASSERT_EQ(scored->getChildrenCount(), 1u);
    EXPECT_EQ(scored->getChildren()[0]->getPosition(), Vec2(12, 12));
    odd->boomAndShowScore(5);
    // Type 5 adds 600 to the 400 but counts toward none of the four kill totals, whose sum stays
    // at 1.
    EXPECT_EQ(game->getScore(), 1000);
    EXPECT_EQ(game->getEnemyAKilled() + game->getEnemyBKilled() + game->getEnemyCKilled() + game->getEnemyDKilled(), 1);

    // At 60 frames a second one frame is about 0.017 s, so the 0.04 s blast is still there after
    // one frame and gone after the six run by the last of these steps.
    runFrames(1);
    EXPECT_EQ(blast->getParent(), map()) << "the blast lasts 0.04 s";
    runFrames(1);
    EXPECT_EQ(spark->getParent(), nullptr) << "the spark lasts about one frame";
    runFrames(4);
    EXPECT_EQ(blast->getParent(), nullptr);
    runSeconds(0.14f);  // 0.24 s in all
    EXPECT_EQ(scored->getParent(), map()) << "the enemy blast lasts 0.28 s";
    // Brings the total to 0.32 s, past the 0.28 s of the enemy blast.
    runSeconds(0.08f);
    EXPECT_EQ(scored->getParent(), nullptr);
    for (Blast* b : {spark, blast, scored, odd}) b->release();
}

TEST_F(ControlsTest, AnimationHelperNumbersTheFrames) {
    // Without a start number the frames count from 1: border1, border2.
    Animation* shield = AnimationHelper::createWithSpriteFrame("border", 2, 0.05f);
    ASSERT_EQ(shield->getFrames().size(), 2u);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(shield->getFrames()[0], cache->getSpriteFrameByName("border1.png"));
    EXPECT_EQ(shield->getFrames()[1], cache->getSpriteFrameByName("border2.png"));
    EXPECT_EQ(shield->getLoops(), 1u);
    // Here the third argument is the first frame's number, so 4 frames from 2 are boom2 to boom5.
    // At 0.01 s each they last 0.04 s.
    Animation* boom = AnimationHelper::createWithSpriteFrame("boom", 4, 2, 0.01f);
    ASSERT_EQ(boom->getFrames().size(), 4u);
    EXPECT_EQ(boom->getFrames()[0], cache->getSpriteFrameByName("boom2.png"));
    EXPECT_EQ(boom->getFrames()[3], cache->getSpriteFrameByName("boom5.png"));
    EXPECT_FLOAT_EQ(boom->getDuration(), 0.04f);
}

}  // namespace
