// The tank base: steps, muzzles, the clamp, the side checks' probes, tile coordinates, the tank
// probe and the enemy's turning hooks, on fixture maps edited cell by cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Entity.h"
#include "PlayerEntity.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/BattleTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

// An enemy-like tank: counts the turns the base asks for.
class TurningTank : public Entity {
public:
    ENGINE_CREATE_FUNC(TurningTank)
    bool isEnemy() const override { return true; }
    // This override only counts and leaves the heading alone, so a test that sees a new rotation
    // knows it did not come from here.
    void changeDirection() override { ++randomTurns; }
    // Unlike the counter above, this one does turn the tank. The modulo folds the sum back below
    // 360: 90 becomes 270, while 270 gives 450 and so 90. The fold matters because the base gives
    // a tank at 360 no step at all.
    void changeDirectionWithInteract() override {
        ++turnAbouts;
        setRotation(static_cast<float>((static_cast<int>(getRotation()) + 180) % 360));
    }
    int randomTurns = 0;
    int turnAbouts = 0;
};

class EntityTest : public BattleTest {
protected:
    // The field is 26 by 26 empty cells, so a tile that blocks a tank in these tests is one the
    // test itself put there. The layer is looked up on the running stage's map, hence after
    // startStage.
    void SetUp() override {
        BattleTest::SetUp();
        Rows rows(26, std::string(26, '.'));
        writeStage(1, rows);
        ASSERT_NE(startStage(1), nullptr);
        layer = map()->getLayer("bricksLayer");
        // The player's tank stays hidden (the stage has not begun) and so blocks nobody.
        ASSERT_FALSE(player()->isVisible());
    }

    // The null check is an EXPECT because gtest's ASSERT macros work only in functions that return
    // void. The tank becomes a child of the map, so a test that places several in turn removes
    // each one before the next.
    template <typename T = Entity>
    T* addTank(const Vec2& at, float rotation, int speed = 1) {
        T* tank = createWithInit<T>();
        EXPECT_NE(tank, nullptr);
        tank->setSpriteFrame("tank11.png");
        tank->setPosition(at);
        tank->setRotation(rotation);
        tank->setSpeed(speed);
        map()->addChild(tank, 1);
        return tank;
    }

    // Rows count downwards from the top edge, while positions have y growing upwards. Gid 0
    // empties the cell again.
    void put(int gid, int column, int row) { layer->setTileGID(gid, Vec2(static_cast<float>(column), static_cast<float>(row))); }

    TMXLayer* layer = nullptr;
};

// At speed 2 the step is 2 points along the heading, and the muzzle lies 16 points ahead of the
// centre: (100, 100) facing up gives (100, 116). Only the exact values 0, 90, 180 and 270 count as
// headings. Both 45 and 360 yield zero vectors, even for the muzzle.
TEST_F(EntityTest, StepsAndMuzzlesFollowTheHeading) {
    struct Case {
        float rotation;
        Vec2 step, bulletStep, muzzle;
    } cases[] = {
        {0, {0, 2}, {0, 6}, {100, 116}},
        {90, {2, 0}, {6, 0}, {116, 100}},
        {180, {0, -2}, {0, -6}, {100, 84}},
        {270, {-2, 0}, {-6, 0}, {84, 100}},
        {45, {0, 0}, {0, 0}, {0, 0}},
        {360, {0, 0}, {0, 0}, {0, 0}},
    };
    Entity* tank = addTank({100, 100}, 0, 2);
    tank->setBulletSpeed(6);
    for (const Case& c : cases) {
        tank->setRotation(c.rotation);
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        EXPECT_EQ(tank->getVelocity(), c.step);
        EXPECT_EQ(tank->getBulletVelocity(), c.bulletStep);
        EXPECT_EQ(tank->getStartPos(), c.muzzle);
    }
}

TEST_F(EntityTest, DefaultsAfterInitialisation) {
    Entity* tank = addTank({100, 100}, 0);
    // The default speed is read from a fresh entity because addTank has already called setSpeed on
    // the other one.
    EXPECT_EQ(createWithInit<Entity>()->getSpeed(), 1);
    EXPECT_EQ(tank->getBulletSpeed(), 5);
    EXPECT_FALSE(tank->getReload());
    EXPECT_EQ(tank->getLife(), 1);
    EXPECT_EQ(tank->getTileMapOfTank(), map());
}

// A tank's centre may range from 16 to 400 on both axes, half a tank inside the 416-point field. A
// step that lands exactly on the limit is kept (17 - 1 = 16), and one beyond it is pulled back (16
// - 1 = 15 becomes 16).
TEST_F(EntityTest, TheClampKeepsTanksOnTheField) {
    struct Case {
        const char* name;
        Vec2 from;
        float rotation;
        Vec2 expected;
    } cases[] = {
        {"left edge", {16, 200}, 270, {16, 200}},
        {"right edge", {400, 200}, 90, {400, 200}},
        {"bottom edge", {200, 16}, 180, {200, 16}},
        {"top edge", {200, 400}, 0, {200, 400}},
        {"one short of the left edge", {17, 200}, 270, {16, 200}},
        {"one short of the top edge", {200, 399}, 0, {200, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* tank = addTank(c.from, c.rotation);
        // updatePosition takes the wanted position, not an offset, and decides itself how much of
        // the move to allow.
        tank->updatePosition(tank->getPosition() + tank->getVelocity());
        EXPECT_EQ(tank->getPosition(), c.expected);
        // Without this the tank left at (16, 200) would stand in the way of the later case that
        // starts at (17, 200).
        tank->removeFromParent();
    }
}

// The target (10, 10) is below the limit of 16 on both axes, so the base asks for two turns in one
// call. With (100, 10) only y is clamped, which adds one more and makes three.
TEST_F(EntityTest, AnEnemyTurnsOncePerClampedAxis) {
    TurningTank* tank = addTank<TurningTank>({16, 16}, 270);
    tank->updatePosition(Vec2(10, 10));
    EXPECT_EQ(tank->randomTurns, 2);
    EXPECT_EQ(tank->getPosition(), Vec2(16, 16));
    tank->updatePosition(Vec2(100, 10));
    EXPECT_EQ(tank->randomTurns, 3);
}

// p = (204, 204): the probes fall in columns 11 to 13 and rows 12 to 14, no two of them on a boundary.
TEST_F(EntityTest, EverySideCheckTestsItsTwoTileProbes) {
    // Each probe lies 16 points ahead of the centre and 8 to either side. Up 1 is (212, 220):
    // column 212 / 16 = 13.25, cut to 13, and row (416 - 220) / 16 = 12.25, cut to 12. Right 1 at
    // (220, 212) falls in the same cell, which is why one tile there blocks two sides.
    const Vec2 p(204, 204);
    struct Case {
        const char* probe;
        int column, row;
        bool up, right, down, left;
    } cases[] = {
        {"up 1 (212, 220) and right 1 (220, 212)", 13, 12, true, true, false, false},
        {"up 2 (196, 220)", 12, 12, true, false, false, false},
        {"right 2 (220, 196)", 13, 13, false, true, false, false},
        {"down 1 (212, 188)", 13, 14, false, false, true, false},
        {"down 2 (196, 188)", 12, 14, false, false, true, false},
        {"left 1 (188, 212)", 11, 12, false, false, false, true},
        {"left 2 (188, 196)", 11, 13, false, false, false, true},
        {"the tank's own tile", 12, 13, false, false, false, false},
        {"beyond the probes", 14, 12, false, false, false, false},
    };
    Entity* tank = addTank(p, 0);
    for (int gid : {1, 3, 5}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.probe) + ", gid " + std::to_string(gid));
            put(gid, c.column, c.row);
            EXPECT_EQ(tank->checkUpCollision(p), c.up);
            EXPECT_EQ(tank->checkRightCollision(p), c.right);
            EXPECT_EQ(tank->checkDownCollision(p), c.down);
            EXPECT_EQ(tank->checkLeftCollision(p), c.left);
            // The cell is emptied again so that each case has exactly one tile on the field.
            put(0, c.column, c.row);
        }
    }
}

// The column is x / 16 and the row is (416 - y) / 16, both cut to whole numbers. So (200, 10)
// gives 12.5 and 25.375, tile (12, 25), while (16, 400) lies exactly on two boundaries and already
// belongs to tile (1, 1).
TEST_F(EntityTest, TileCoordinatesTruncateFromTheLeftAndTopEdges) {
    struct Case {
        Vec2 point, tile;
    } cases[] = {
        {{8, 408}, {0, 0}},     {{200, 10}, {12, 25}},  {{16, 400}, {1, 1}},
        {{15.9f, 400.1f}, {0, 0}}, {{415.9f, 0.1f}, {25, 25}}, {{208, 16}, {13, 25}},
    };
    Entity* tank = addTank({100, 100}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE("point " + std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        EXPECT_EQ(tank->tilePosFromLocation(c.point, map()), c.tile);
    }
    // This has to come before the out-of-range call below, which logs the very message that must
    // be absent so far.
    EXPECT_FALSE(Log::capturedContains("coordinates out of bounds!"));
    // (x, 0) is row 26: reported and handed back unchanged.
    EXPECT_EQ(tank->tilePosFromLocation(Vec2(100, 0), map()), Vec2(100, 0));
    EXPECT_TRUE(Log::capturedContains("coordinates out of bounds!"));
}

TEST_F(EntityTest, TileCheckKnowsBrickSteelAndBaseAndIgnoresTheEdge) {
    Entity* tank = addTank({100, 100}, 0);
    put(1, 5, 5);
    put(3, 6, 5);
    put(10, 7, 5);
    put(3, 0, 10);
    put(3, 25, 10);
    EXPECT_TRUE(tank->checkCollision(Vec2(88, 330)));   // brick (5, 5)
    EXPECT_TRUE(tank->checkCollision(Vec2(100, 330)));  // steel (6, 5)
    EXPECT_TRUE(tank->checkCollision(Vec2(120, 330)));  // base (7, 5)
    EXPECT_FALSE(tank->checkCollision(Vec2(140, 330))); // empty (8, 5)
    put(2, 8, 5);                                       // a tile without properties
    EXPECT_FALSE(tank->checkCollision(Vec2(140, 330)));
    // Steel in the edge columns, probes on the map's edge: outside the open interval, so free.
    EXPECT_TRUE(tank->checkCollision(Vec2(1, 250)));
    // x = 0 would truncate to column 0, where steel stands, so only the edge rule can make this
    // probe free. One point further in, at x = 1, the same steel blocks.
    EXPECT_FALSE(tank->checkCollision(Vec2(0, 250)));
    EXPECT_FALSE(tank->checkCollision(Vec2(416, 250)));
    EXPECT_FALSE(tank->checkCollision(Vec2(-3, 250)));
}

// A tank tests whole tiles and takes no notice of the quarters. The lower half of this brick is
// marked as gone, which leaves bricks from y 88 up, yet the tank stops at 64 with its front at 80,
// the bottom of the full tile.
TEST_F(EntityTest, AShotAwayHalfStillBlocksWhileTheTileStands) {
    put(1, 9, 20);  // y 80 to 96 over column 9
    Entity* tank = addTank({152, 60}, 0);
    int* bricks = scene()->getBricks();
    // Each tile owns four entries and a row has 26 tiles, hence 104 entries a row. Offsets 2 and 3
    // are the bottom quarters.
    const int q = 20 * 104 + 9 * 4;
    bricks[q + 2] = bricks[q + 3] = 1;
    // Ten free steps would end at y 70. The step to 65 puts a probe at 81, inside row 20, and is
    // refused.
    for (int i = 0; i < 10; ++i) tank->updatePosition(tank->getPosition() + tank->getVelocity());
    EXPECT_EQ(tank->getPosition(), Vec2(152, 64));
}

// The moving tank tests the middle of its front, 16 points ahead, against the other tank's box of
// 184 to 216, edges included. At y 167 the point is at 183 and still free, while 168 would put it
// on 184. Sideways, 216 still touches and 217 misses.
TEST_F(EntityTest, TanksStopWhenTheLeadingEdgeMidpointMeetsAnotherTank) {
    PlayerEntity* standing = player();
    standing->setPosition(200, 200);
    standing->setVisible(true);
    struct Case {
        const char* name;
        float offset;  // across the heading
        float expectedY;
    } cases[] = {
        {"same centre line: stops 33 points short", 0, 167},
        {"16 points across: still blocked", 16, 167},
        {"17 points across: slides past", 17, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity* mover = addTank({200 + c.offset, 100}, 0);
        // 160 steps of one point lead from 100 to 260, well past the standing tank, so 260 means
        // that nothing stopped the mover.
        for (int i = 0; i < 160; ++i) mover->updatePosition(mover->getPosition() + mover->getVelocity());
        EXPECT_EQ(mover->getPositionY(), c.expectedY);
        mover->removeFromParent();
    }
    standing->setVisible(false);
    Entity* mover = addTank({200, 100}, 0);
    for (int i = 0; i < 160; ++i) mover->updatePosition(mover->getPosition() + mover->getVelocity());
    EXPECT_EQ(mover->getPositionY(), 260) << "a hidden tank blocks nobody";
}

// The list is refilled by each updatePosition call, even one whose target is the tank's present
// place. Its order is fixed at 0, 90, 270, 180 and does not depend on the heading.
TEST_F(EntityTest, FreeDirectionsAreListedUpRightLeftDown) {
    Entity* tank = addTank({200, 200}, 90);
    tank->updatePosition(Vec2(200, 200));
    EXPECT_EQ(tank->getFreeDirections(), (std::vector<int>{0, 90, 270, 180}));
    put(3, 13, 12);  // up probe 1 (208, 216)
    tank->updatePosition(Vec2(200, 200));
    EXPECT_EQ(tank->getFreeDirections(), (std::vector<int>{90, 270, 180}));
    put(3, 13, 13);  // right probe 1 (216, 208)
    tank->updatePosition(Vec2(201, 200));
    EXPECT_EQ(tank->getFreeDirections(), (std::vector<int>{270, 180}));
    EXPECT_EQ(tank->getPosition(), Vec2(200, 200)) << "the player's kind of tank just stays";
}

// The new heading is set by the base itself, since TurningTank's changeDirection only counts. The
// probes are taken at the target: from (208, 208) the up probes at y 224 are still in empty row
// 12, but from (208, 209) they reach row 11 and its steel.
TEST_F(EntityTest, ABlockedEnemyPicksAFreeHeadingAndDoesNotMove) {
    // Steel ahead (up) and to the right; free behind and to the left.
    put(3, 12, 11);
    put(3, 13, 11);
    put(3, 14, 12);
    put(3, 14, 13);
    TurningTank* tank = addTank<TurningTank>({208, 208}, 0);
    std::vector<int> seen;
    for (int i = 0; i < 40; ++i) {
        // The previous pass turned the tank away, so it has to face the steel again. Repeating the
        // move gives both free headings a chance to be picked.
        tank->setRotation(0);
        tank->updatePosition(Vec2(208, 209));
        EXPECT_EQ(tank->getPosition(), Vec2(208, 208));
        seen.push_back(static_cast<int>(tank->getRotation()));
    }
    // Two entries after forty calls show that the list is replaced on each update and does not
    // grow.
    EXPECT_EQ(tank->getFreeDirections(), (std::vector<int>{270, 180}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), 270), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 180), seen.end());
    for (int heading : seen) EXPECT_TRUE(heading == 270 || heading == 180) << heading;
    EXPECT_TRUE(Log::capturedContains("Driection Size: 2"));
}

// With no free heading to pick from, the base calls changeDirectionWithInteract once, which turns
// 90 into 270. The refused step to x 201 leaves the tank where it was.
TEST_F(EntityTest, ABoxedInEnemyTurnsAbout) {
    // Steel under every probe of a tank at (200, 200): columns 11 to 13, rows 12 to 14.
    for (int column : {11, 12, 13})
        for (int row : {12, 13, 14}) put(3, column, row);
    TurningTank* tank = addTank<TurningTank>({200, 200}, 90);
    tank->updatePosition(Vec2(201, 200));
    EXPECT_TRUE(tank->getFreeDirections().empty());
    EXPECT_EQ(tank->turnAbouts, 1);
    EXPECT_EQ(tank->getRotation(), 270);
    EXPECT_EQ(tank->getPosition(), Vec2(200, 200));
}

// After the reset no battle scene is running, so the entity cannot find its map, its init fails
// and the factory returns null. The log is cleared first so that both messages are known to come
// from this attempt.
TEST_F(EntityTest, AnEntityWithoutABattleMapFailsItsFactory) {
    Director::getInstance()->reset();
    Log::clearCaptured();
    EXPECT_EQ(createWithInit<Entity>(), nullptr);
    EXPECT_TRUE(Log::capturedContains("GameScene instance not yet initialized!"));
    EXPECT_TRUE(Log::capturedContains("node is not a TMXTiledMap!"));
}

}  // namespace
