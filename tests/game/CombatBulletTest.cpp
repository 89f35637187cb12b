// Bullets and their pool: the heading from the velocity, the brick rules by near and far halves,
// steel, the base, the field's edge, bullets cancelling each other, the ring of 50 and the hit
// queries of each side. Fixture maps edited cell by cell; the spawner is stopped.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Blast.h"
#include "Bullet.h"
#include "BulletCache.h"
#include "GameManager.h"
#include "PlayerEntity.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/AllocationCounter.h"
#include "support/CombatTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

class BulletTest : public CombatTest {
protected:
    // The layer and the grid pointer belong to the field started here. A test that starts another
    // field has to fetch them again before using them.
    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_NE(startField(Rows(26, std::string(26, '.'))), nullptr);
        layer = map()->getLayer("bricksLayer");
        grid = scene()->getBricks();
    }

    void put(int gid, int column, int row) { layer->setTileGID(gid, tile(column, row)); }
    static Vec2 tile(int column, int row) { return Vec2(static_cast<float>(column), static_cast<float>(row)); }
    // A row holds 26 tiles of four quarters, hence 104. Tile (5, 7), quarter 2 gives 728 + 20 + 2
    // = 750. Quarters 0 and 1 are the top left and right, 2 and 3 the bottom left and right.
    static int g(int column, int row, int quarter) { return row * 104 + column * 4 + quarter; }
    int fragments() const { return static_cast<int>(scene()->getFragments()->getChildrenCount()); }
    // An entry of 1 means that the quarter has been shot away, and 0 that it still stands.
    std::set<int> goneQuarters(int column, int row) const {
        std::set<int> gone;
        for (int k = 0; k < 4; ++k)
            if (grid[g(column, row, k)] == 1) gone.insert(k);
        return gone;
    }

    TMXLayer* layer = nullptr;
    int* grid = nullptr;
};

TEST_F(BulletTest, ThePoolMakesFiftyHiddenBulletsInOneBatch) {
    BulletCache* bullets = pool();
    EXPECT_EQ(bullets->getTag(), GameScene::kBulletCacheTag);
    EXPECT_EQ(bullets->getLocalZOrder(), 1);
    ASSERT_EQ(bullets->getBatch()->getChildrenCount(), 50u);
    Texture2D* texture = SpriteFrameCache::getInstance()->getSpriteFrameByName("bullet.png")->getTexture();
    EXPECT_EQ(bullets->getBatch()->getTexture(), texture);
    // The bullets are all made in advance and hidden, and each already knows the map's height and
    // brick layer, so firing needs no new object.
    for (Node* child : bullets->getBatch()->getChildren()) {
        auto* bullet = dynamic_cast<Bullet*>(child);
        ASSERT_NE(bullet, nullptr);
        EXPECT_FALSE(bullet->isVisible());
        EXPECT_EQ(bullet->getContentSize(), Size(8, 8));
        EXPECT_EQ(bullet->getTileMapHeightInPixels(), 416.f);
        EXPECT_EQ(bullet->getObjectLayer(), layer);
    }
}

// The vertical rules are applied first and the horizontal ones after them, so a velocity of (3, 3)
// ends as 90. When neither axis moves, no rule applies and the previous heading is returned. The
// shot at the end shows that firing uses the same function.
TEST_F(BulletTest, TheHeadingFollowsTheVelocityLaterRulesWinning) {
    struct Case {
        const char* name;
        Vec2 velocity;
        float previous, heading;
    } cases[] = {
        {"up", {0, 5}, 90, 0},        {"down", {0, -5}, 0, 180},    {"right", {6, 0}, 0, 90},
        {"left", {-7, 0}, 0, 270},    {"zero keeps", {0, 0}, 270, 270}, {"x beats y", {3, 3}, 0, 90},
        {"-x beats -y", {-3, -3}, 0, 270},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulletCache::headingFor(c.velocity, c.previous), c.heading) << c.name;
    Bullet* shot = fire({100, 100}, {0, -5}, player(), false);
    EXPECT_EQ(shot->getRotation(), 180.f);
}

// No frame runs in this test, so all fifty bullets are still in flight when the index wraps to 0.
// The next shot takes the oldest one and moves it, rather than waiting for a free bullet or making
// one.
TEST_F(BulletTest, TheRingHandsOutTheNextBulletInFlightOrNot) {
    BulletCache* bullets = pool();
    Bullet* first = bullets->getBullets().front();
    EXPECT_EQ(fire({100, 100}, {0, 5}, player(), true), first);
    for (int i = 1; i < 50; ++i) fire({100, 100}, {0, 5}, player(), true);
    EXPECT_EQ(bullets->getNextBullet(), 0);
    EXPECT_EQ(fire({50, 50}, {5, 0}, player(), true), first) << "the 51st shot";
    EXPECT_EQ(first->getPosition(), Vec2(50, 50));
    EXPECT_EQ(bullets->getBatch()->getChildrenCount(), 50u) << "no bullet made during the stage";
}

TEST_F(BulletTest, ReusingABulletInFlightLetsItsFormerShooterFireAgain) {
    EnemyEntity* enemy = idleEnemy({100, 300});
    // The enemy's own callbacks are stopped so that nothing but the pool can change its reload
    // flag.
    enemy->unscheduleAllCallbacks();
    Bullet* shot = fire({300, 300}, {0, 0}, enemy, false);  // hangs in the air
    // Together with the enemy's shot these 49 use up the ring, so the next one handed out is the
    // enemy's bullet again.
    for (int i = 1; i < 50; ++i) fire({10, 10}, {0, 0}, player(), true);
    // The flag is cleared after the 49 shots so that the last line of the test shows the final
    // shot setting it.
    player()->setReload(false);
    EXPECT_TRUE(enemy->getReload());
    EXPECT_EQ(fire({20, 20}, {0, 5}, player(), true), shot);
    EXPECT_FALSE(enemy->getReload()) << "its bullet was taken over by another shooter";
    EXPECT_TRUE(player()->getReload());
}

TEST_F(BulletTest, ABulletMovesItsStepEveryFrame) {
    Bullet* shot = fire({100, 100}, {0, 6}, player(), true);
    EXPECT_TRUE(shot->isVisible());
    EXPECT_EQ(shot->getOwner(), player());
    EXPECT_TRUE(shot->getIsPlayerBullet());
    runFrames(3);
    EXPECT_EQ(shot->getPosition(), Vec2(100, 118));
}

// A shot takes whatever is left of the half facing the bullet, and only if that half is already
// empty does it take the far one. Going up with quarter 2 gone, it takes just 3. With 0, 2 and 3
// gone, the near half is empty and quarter 1 goes. Once all four are gone the tile itself is
// removed.
TEST_F(BulletTest, HalvesShotAwayByHeading) {
    struct Case {
        const char* name;
        float heading;
        std::set<int> goneBefore, goneAfter;
        bool tileRemoved;
    } cases[] = {
        {"up takes the bottom half", 0, {}, {2, 3}, false},
        {"right takes the left half", 90, {}, {0, 2}, false},
        {"down takes the top half", 180, {}, {0, 1}, false},
        {"left takes the right half", 270, {}, {1, 3}, false},
        {"up, bottom gone: the top half", 0, {2, 3}, {0, 1, 2, 3}, true},
        {"right, left half gone: the right half", 90, {0, 2}, {0, 1, 2, 3}, true},
        {"down, top half gone: the bottom half", 180, {0, 1}, {0, 1, 2, 3}, true},
        {"left, right half gone: the left half", 270, {1, 3}, {0, 1, 2, 3}, true},
        {"up, quarter 2 gone: only quarter 3", 0, {2}, {2, 3}, false},
        {"right, quarter 0 gone: only quarter 2", 90, {0}, {0, 2}, false},
        {"up, left half gone from the left: quarter 3", 0, {0, 2}, {0, 2, 3}, false},
        {"up, then quarters 0, 2, 3 gone: the fourth goes", 0, {0, 2, 3}, {0, 1, 2, 3}, true},
        {"off the four headings: nothing", 45, {}, {}, false},
    };
    // The brick rule is called directly, without a flight, so only the heading and the owner need
    // to be set on the bullet.
    Bullet* bullet = pool()->getBullets().front();
    bullet->setOwner(player());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(GameScene::kBrickGid, 5, 7);
        // The cases share one tile, so the grid entries and the fragments left by the previous
        // case are both cleared.
        for (int k = 0; k < 4; ++k) {
            grid[g(5, 7, k)] = 0;
            scene()->removeFragment(g(5, 7, k));
        }
        // A missing quarter is recorded in two places, the grid and a fragment sprite. Both are
        // set here, so the case starts from the state that real shots would have left.
        for (int k : c.goneBefore) {
            grid[g(5, 7, k)] = 1;
            scene()->addFragment(tile(5, 7), k);
        }
        bullet->setRotation(c.heading);
        bullet->setBrickFrag(tile(5, 7));
        EXPECT_EQ(goneQuarters(5, 7), c.goneAfter);
        EXPECT_EQ(layer->getTileGIDAt(tile(5, 7)) == 0, c.tileRemoved);
        // A standing tile has one fragment for each missing quarter. When the tile goes, its
        // fragments go with it.
        const int expectedFragments = c.tileRemoved ? 0 : static_cast<int>(c.goneAfter.size());
        EXPECT_EQ(fragments(), expectedFragments);
        for (int k : c.goneAfter) {
            if (c.tileRemoved) break;
            Sprite* fragment = scene()->getFragment(g(5, 7, k));
            ASSERT_NE(fragment, nullptr) << "quarter " << k;
            // The tile's top left corner is at x 5 * 16 = 80 and y 416 - 7 * 16 = 304, and a
            // fragment sits at the centre of its 8-point quarter. Quarter 3 is therefore at (80 +
            // 8 + 4, 304 - 8 - 4) = (92, 292).
            EXPECT_EQ(fragment->getPosition(), Vec2(80.f + 8.f * (k % 2) + 4.f, 416.f - 112.f - 8.f * (k / 2) - 4.f));
        }
    }
}

// x 144 is the line between columns 8 and 9, so a bullet 8 points wide reaches into both. Each
// tile follows the half rule for itself: the first shot takes the two bottom quarters of both,
// making four fragments, and the second finds these gone and takes the top ones.
TEST_F(BulletTest, TheTankOnLane144ChipsTwoTilesAtOnceAndTheSecondShotRemovesBoth) {
    put(GameScene::kBrickGid, 8, 10);
    put(GameScene::kBrickGid, 9, 10);
    PlayerEntity* tank = player();
    tank->setPosition(144, 100);
    // Sounds made while the stage was set up must not be counted.
    markSounds();
    Bullet* shot = fire(tank->getStartPos(), tank->getBulletVelocity(), tank, true);
    runSeconds(1);
    EXPECT_FALSE(shot->isVisible());
    EXPECT_FALSE(tank->getReload()) << "the flight ended";
    EXPECT_EQ(goneQuarters(8, 10), (std::set<int>{2, 3}));
    EXPECT_EQ(goneQuarters(9, 10), (std::set<int>{2, 3}));
    EXPECT_EQ(fragments(), 4);
    EXPECT_EQ(soundsPlayed(), 2) << "the brick effect, once per tile";

    fire(tank->getStartPos(), tank->getBulletVelocity(), tank, true);
    runSeconds(1);
    EXPECT_EQ(layer->getTileGIDAt(tile(8, 10)), 0);
    EXPECT_EQ(layer->getTileGIDAt(tile(9, 10)), 0);
    EXPECT_EQ(fragments(), 0);
}

TEST_F(BulletTest, SteelStopsEveryBulletWithAnExplosionAndNeverChanges) {
    put(GameScene::kSteelGid, 6, 10);
    PlayerEntity* tank = player();
    // The top grade is used to show that even its shots leave steel unchanged.
    tank->setPlayerType(PLAYER_TYPE_4);
    Bullet* shot = fire({104, 100}, {0, 7}, tank, true);
    Vec2 last;
    // The limit of 60 frames keeps a bullet that fails to stop from hanging the test. After 19
    // steps the bullet is at 233 and its front at 237, short of 240. The twentieth takes it to
    // 240, where it is stopped.
    for (int frame = 0; frame < 60 && shot->isVisible(); ++frame) {
        last = shot->getPosition();
        runFrames(1);
    }
    ASSERT_FALSE(shot->isVisible());
    EXPECT_EQ(layer->getTileGIDAt(tile(6, 10)), GameScene::kSteelGid);
    EXPECT_EQ(fragments(), 0);
    EXPECT_EQ(goneQuarters(6, 10), std::set<int>{});
    // It stopped where its probe first reached the tile (y from 240): 100 + 7n + 4 >= 240.
    EXPECT_EQ(shot->getPosition(), Vec2(104, 240));
    (void)last;
}

// The explosion is placed on the crossed edge itself, not where the bullet's last step ended. Only
// the coordinate across that edge is replaced: a bullet going up at x 100 explodes at (100, 416).
TEST_F(BulletTest, LeavingTheFieldExplodesOnTheEdgeItCrossed) {
    struct Case {
        const char* name;
        Vec2 from, velocity, blast;
    } cases[] = {
        {"top", {100, 400}, {0, 5}, {100, 416}},
        {"bottom", {60, 20}, {0, -5}, {60, 0}},
        {"left", {20, 300}, {-5, 0}, {0, 300}},
        {"right", {400, 250}, {5, 0}, {416, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bullet* shot = fire(c.from, c.velocity, player(), true);
        int frames = 0;
        while (shot->isVisible() && frames < 30) {
            runFrames(1);
            ++frames;
        }
        ASSERT_FALSE(shot->isVisible());
        EXPECT_EQ(shot->getBlastPosition(), c.blast);
        bool found = false;
        // The position the bullet reports is not enough. A spark must really be on the map at that
        // point.
        for (Node* child : map()->getChildren())
            if (dynamic_cast<Blast*>(child) && child->getPosition() == c.blast) found = true;
        EXPECT_TRUE(found) << "a spark on the edge";
        runFrames(2);  // the spark goes
    }
}

// The same shot is fired twice, once for each side. The enemy's bullet ends silently but still
// frees its shooter to fire again.
TEST_F(BulletTest, OnlyPlayerBulletsSoundAtTheEdge) {
    markSounds();
    fire({100, 410}, {0, 5}, player(), true);
    runFrames(4);
    EXPECT_EQ(soundsPlayed(), 1);
    EnemyEntity* enemy = idleEnemy({300, 300});
    fire({100, 410}, {0, 5}, enemy, false);
    runFrames(4);
    EXPECT_EQ(soundsPlayed(), 0);
    EXPECT_FALSE(enemy->getReload());
}

// The bullets start 200 points apart and close in by 10 a frame. Boxes 8 points high meet when the
// centres are 8 apart, which happens in frame 20, within the limit of 25. Both shooters may fire
// again, although there is neither a spark nor a sound.
TEST_F(BulletTest, PlayerAndEnemyBulletsMeetingHeadOnBothVanishSilently) {
    EnemyEntity* enemy = idleEnemy({300, 380});
    Bullet* down = fire({100, 300}, {0, -5}, enemy, false);
    Bullet* up = fire({100, 100}, {0, 5}, player(), true);
    // Sparks are compared with this earlier count, so any that are already on the map do not
    // matter.
    const int sparks = onMap<Blast>();
    markSounds();
    int frames = 0;
    while (up->isVisible() && frames < 60) {
        runFrames(1);
        ++frames;
    }
    EXPECT_FALSE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_LT(frames, 25) << "they met in the middle";
    EXPECT_FALSE(enemy->getReload());
    EXPECT_FALSE(player()->getReload());
    EXPECT_EQ(onMap<Blast>(), sparks);
    EXPECT_EQ(soundsPlayed(), 0);
}

// The paths are those of the head-on test above, but both bullets belong to enemies, so neither
// stops the other.
TEST_F(BulletTest, EnemyBulletsPassEachOther) {
    EnemyEntity* a = idleEnemy({300, 380});
    EnemyEntity* b = idleEnemy({360, 380});
    Bullet* down = fire({100, 300}, {0, -5}, a, false);
    Bullet* up = fire({100, 100}, {0, 5}, b, false);
    runSeconds(0.5f);
    EXPECT_TRUE(down->isVisible());
    EXPECT_TRUE(up->isVisible());
}

// Sideways, the bullets change places in the pool's left-to-right order as they pass.
TEST_F(BulletTest, BulletsCrossingSidewaysMeetUnlessBothAreEnemies) {
    struct Case {
        const char* name;
        bool rightPlayer, leftPlayer, meet;
    };
    const Case cases[] = {
        {"the player's going right, an enemy's going left", true, false, true},
        {"an enemy's going right, the player's going left", false, true, true},
        {"two of the player's", true, true, true},
        {"two enemies'", false, false, false},
    };
    EnemyEntity* enemy = idleEnemy({300, 380});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast is needed because the two branches have different pointer types, which C++
        // cannot bring together unless one is already an Entity pointer.
        Bullet* right = fire({60, 200}, {5, 0}, c.rightPlayer ? static_cast<Entity*>(player()) : enemy, c.rightPlayer);
        Bullet* left = fire({340, 200}, {-5, 0}, c.leftPlayer ? static_cast<Entity*>(player()) : enemy, c.leftPlayer);
        // The count is taken after both shots, so it covers only the flight and the search for a
        // meeting.
        const long before = bench::allocationCount();
        runFrames(40);  // they pass each other near frame 28
        EXPECT_EQ(bench::allocationCount() - before, 0) << "the search allocates nothing";
        EXPECT_EQ(right->isVisible(), !c.meet);
        EXPECT_EQ(left->isVisible(), !c.meet);
        if (!c.meet) {
            // After 40 frames of 5 points the bullets are at 260 and 140. Having swapped sides,
            // they must have gone through each other.
            EXPECT_LT(left->getPositionX(), right->getPositionX()) << "they passed";
        }
        // Bullets that passed each other are still flying and could meet those of a later case.
        // Retiring one that has already vanished does no harm.
        right->retire();
        left->retire();
    }
}

// The player's box spans x 98 to 106 and overlaps both others, 96 to 104 and 100 to 108. The
// bullet fired first lies earlier in the pool and is the one cancelled. With the player's bullet
// gone, the second stays in flight and its shooter keeps waiting.
TEST_F(BulletTest, APlayerBulletCancelsOneBulletTheFirstInPoolOrder) {
    EnemyEntity* a = idleEnemy({300, 380});
    EnemyEntity* b = idleEnemy({360, 380});
    Bullet* first = fire({100, 200}, {0, 0}, a, false);
    Bullet* second = fire({104, 200}, {0, 0}, b, false);
    Bullet* mine = fire({102, 200}, {0, 0}, player(), true);  // over both
    runFrames(1);
    EXPECT_FALSE(mine->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(a->getReload());
    EXPECT_TRUE(second->isVisible()) << "one bullet cancels one other";
    EXPECT_TRUE(b->getReload());
}

// A successful query does more than answer: it retires the bullet it found, which hides it, stops
// its updates and lets the shooter fire again. A query that finds nothing leaves every bullet as
// it was. Asking twice about one hit therefore gives true, then false.
TEST_F(BulletTest, HitQueriesFindOnlyTheWantedSideAndTakeTheBulletOutOfPlay) {
    EnemyEntity* enemy = idleEnemy({300, 380});
    Bullet* enemyShot = fire({100, 100}, {0, 0}, enemy, false);
    Bullet* playerShot = fire({200, 200}, {0, 0}, player(), true);
    const Rect overEnemyShot(90, 90, 20, 20), overPlayerShot(190, 190, 20, 20), empty(10, 300, 20, 20);

    EXPECT_FALSE(pool()->isPlayerBulletCollidingWithRect(overEnemyShot)) << "an enemy bullet is not a player's";
    EXPECT_FALSE(pool()->isEnemyBulletCollidingWithRect(overPlayerShot));
    EXPECT_FALSE(pool()->isEnemyBulletCollidingWithRect(empty));
    EXPECT_TRUE(enemyShot->isVisible());
    EXPECT_TRUE(enemy->getReload());

    // The bullet's box ends at x 104, exactly where this rectangle begins, so the two share only
    // an edge.
    EXPECT_TRUE(pool()->isEnemyBulletCollidingWithRect(Rect(104, 100, 10, 10))) << "touching counts";
    EXPECT_FALSE(enemyShot->isVisible());
    EXPECT_FALSE(enemy->getReload());
    EXPECT_FALSE(enemyShot->isUpdateScheduled());
    EXPECT_FALSE(pool()->isEnemyBulletCollidingWithRect(overEnemyShot)) << "taken out of play";

    EXPECT_TRUE(pool()->isPlayerBulletCollidingWithRect(overPlayerShot));
    EXPECT_FALSE(playerShot->isVisible());
    EXPECT_FALSE(player()->getReload());
}

// Both bullets lie inside the tank's square, but a query stops at the first one it finds. A tank
// that asks once a frame therefore takes one hit a frame, and the second bullet waits for the next
// query.
TEST_F(BulletTest, TwoEnemyBulletsOnTheTankHitOneFrameAfterTheOther) {
    EnemyEntity* a = idleEnemy({300, 380});
    EnemyEntity* b = idleEnemy({360, 380});
    Bullet* first = fire({200, 100}, {0, 0}, a, false);
    Bullet* second = fire({204, 100}, {0, 0}, b, false);
    const Rect tank(184, 84, 32, 32);
    EXPECT_TRUE(pool()->isEnemyBulletCollidingWithRect(tank));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible()) << "looked at in the next query";
    EXPECT_TRUE(pool()->isEnemyBulletCollidingWithRect(tank));
    EXPECT_FALSE(second->isVisible());
}

class BaseTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        Rows rows(26, std::string(26, '.'));
        // Columns 12 and 13 of the two bottom rows make up the base square, x 192 to 224 and y 0
        // to 32.
        rows[24].replace(12, 2, "HH");
        rows[25].replace(12, 2, "HH");
        ASSERT_NE(startField(rows), nullptr);
    }
};

// Thirteen steps bring the bullet to y 35, where its box reaches down to 31. After twelve it was
// at 40, with the lower edge at 36 and still clear of the base.
TEST_F(BaseTest, AnEnemyBulletOnTheUnprotectedBaseEndsTheGameOnce) {
    EnemyEntity* enemy = idleEnemy({300, 380});
    markSounds();
    Bullet* shot = fire({200, 100}, {0, -5}, enemy, false);
    runSeconds(1);
    EXPECT_FALSE(shot->isVisible());
    EXPECT_TRUE(GameManager::getInstance()->getOver());
    EXPECT_TRUE(scene()->getDefaultBoss()->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("fail.png")));
    EXPECT_EQ(banners(), 1);
    EXPECT_EQ(soundsPlayed(), 2) << "the base's effect and the game-over effect, once each";
    // Its box reached the base square (top at 32) 4 points ahead of the centre: 100 - 5n <= 36.
    EXPECT_EQ(shot->getPosition(), Vec2(200, 35));
}

// A bullet over the base is left to fly on in two situations, and the explosion on the bottom edge
// at y 0 proves that it did. The over flag is set directly on the manager, so no banner appears
// either.
TEST_F(BaseTest, BulletsFlyOverAProtectedBaseAndOverTheBaseOnceTheGameIsOver) {
    scene()->setHomeProtected(true);
    Bullet* shot = fire({200, 100}, {0, -5}, player(), true);
    runSeconds(1);
    EXPECT_FALSE(GameManager::getInstance()->getOver());
    EXPECT_EQ(shot->getBlastPosition(), Vec2(200, 0)) << "it ended at the field's edge";

    scene()->setHomeProtected(false);
    GameManager::getInstance()->setOver(true);
    shot = fire({210, 100}, {0, -5}, player(), true);
    runSeconds(1);
    EXPECT_EQ(shot->getBlastPosition(), Vec2(210, 0));
    EXPECT_EQ(banners(), 0);
}

// Either event alone would end the game, and both fall in the second frame. The base bullet goes
// from 46 to 41 to 36, where its box touches 32. The tank's box ends at 116, so the other bullet
// must be at 120 when the tank looks.
TEST_F(BaseTest, TheBaseAndTheLastLifeLostInTheSameFrameEndTheGameOnce) {
    // Per-frame handlers run in the order they were scheduled, so who comes first in the frame
    // depends on whether the tank's checks started before the bullets flew.
    struct Case {
        const char* name;
        bool tankChecksFirst;
        // The two heights differ by one step of 5. If the tank looks before the bullets move, it
        // sees 125 and then 120, a hit in frame two. If it looks after they move, a bullet from
        // 130 shows it the same 125 and 120.
        float tankBulletY;
    } cases[] = {
        {"the tank is hit first, then the bullet reaches the base", true, 125},
        {"the base goes first, then the tank is hit", false, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager outlives a stage, so the lives and the over flag of the previous case would
        // otherwise carry over. Dropping the instance makes the next getInstance start afresh.
        GameManager::destroyInstance();
        ASSERT_NE(startField(Rows(26, std::string(26, '.'))), nullptr);
        GameManager::getInstance()->setLives(1);
        EnemyEntity* enemy = idleEnemy({300, 380});
        EnemyEntity* other = idleEnemy({360, 380});
        // Exposing the tank before or after the shots is what sets the order of the handlers
        // within each frame.
        if (c.tankChecksFirst) exposePlayer({100, 100});
        fire({100, c.tankBulletY}, {0, -5}, enemy, false);
        fire({200, 46}, {0, -5}, other, false);
        if (!c.tankChecksFirst) exposePlayer({100, 100});
        runFrames(1);
        // Neither event may happen a frame early, or the two would no longer fall together.
        EXPECT_EQ(GameManager::getInstance()->getLives(), 1);
        EXPECT_FALSE(GameManager::getInstance()->getOver());
        runFrames(1);
        EXPECT_EQ(GameManager::getInstance()->getLives(), 0);
        EXPECT_TRUE(GameManager::getInstance()->getOver());
        EXPECT_EQ(banners(), 1);
        // A further second shows that no second banner turns up later.
        runSeconds(1);
        EXPECT_EQ(banners(), 1);
    }
}

}  // namespace
