// Whole stages run frame by frame: the player's entry, driving with the pad, pause, the base
// fortification, the lives display, game over, broken stages, the buttons and the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameManager.h"
#include "JoystickPad.h"
#include "PlayerEntity.h"
#include "StageManager.h"
#include "StateSnapshot.h"
#include "Born.h"
#include "Brick.h"
#include "BuildSettings.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/BattleTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

// The three touch points lie 46 units above, right and left of (94, 94), in design coordinates.
const Vec2 kPadUp(94, 140);
const Vec2 kPadRight(140, 94);
const Vec2 kPadLeft(48, 94);

class BattleSceneTest : public BattleTest {
protected:
    // Looks exactly two levels below the scene, at the children of its children, and returns null
    // if no pad is found there.
    JoystickPad* pad() const {
        for (Node* child : scene()->getChildren())
            for (Node* inner : child->getChildren())
                if (auto* found = dynamic_cast<JoystickPad*>(inner)) return found;
        return nullptr;
    }

    // Counts the entry stars that are direct children of the map; each successful cast adds 1 and
    // each failed one adds 0.
    int stars() const {
        int count = 0;
        for (Node* child : map()->getChildren()) count += dynamic_cast<Born*>(child) != nullptr;
        return count;
    }

    // Rows count from the top, so row 25 is the bottom one, while positions on the map count y
    // upwards. A removed tile reads as 0.
    int gidAt(int column, int row) const {
        return map()->getLayer("bricksLayer")->getTileGIDAt(Vec2(static_cast<float>(column), static_cast<float>(row)));
    }
};

// The checks sit just before and after each event on one running clock: 0.9 s and 1.05 s around
// the star, 1.95 s and 2.15 s around the tank, then 4.95 s and 5.25 s around the end of the
// shield, which is due at 2.1 + 3 = 5.1 s.
TEST_F(BattleSceneTest, ThePlayerEntersWithAStarAtOneSecondAndAShieldedTankAtTwoPointOne) {
    ASSERT_NE(startStage(1), nullptr);
    PlayerEntity* tank = player();
    runSeconds(0.9f);
    EXPECT_EQ(stars(), 0);
    runSeconds(0.15f);
    EXPECT_EQ(stars(), 1);
    EXPECT_FALSE(tank->isVisible());
    runSeconds(0.9f);
    EXPECT_FALSE(tank->isVisible()) << "the tank comes 1.1 s after the star";
    runSeconds(0.2f);
    EXPECT_TRUE(tank->isVisible());
    EXPECT_EQ(tank->getPosition(), Vec2(144, 16));
    EXPECT_EQ(tank->getMode(), 1);
    EXPECT_EQ(stars(), 0) << "the star has gone after its second";
    runSeconds(2.8f);
    EXPECT_EQ(tank->getMode(), 1);
    runSeconds(0.3f);
    EXPECT_EQ(tank->getMode(), 0) << "the entry shield lasts 3 s";
}

// Each case drives from the start position (144, 16) until something blocks the tank. The tank
// reaches 16 units from its centre, so brick starting at y = 80 stops it at 64, steel at 112 stops
// it at 96, and the top edge at 416 stops it at 400. To the right it halts one unit earlier: the
// wall begins at x = 176 and the tank stands at 159.
TEST_F(BattleSceneTest, DrivingStopsAtBrickSteelTheBaseAndTheEdges) {
    struct Case {
        const char* name;
        Rows rows;
        Vec2 padPoint;
        Vec2 expected;
    };
    Rows brick = openField(), steel = openField(), bareBase = openField();
    // A row r covers y from (25 - r) * 16 to (26 - r) * 16, so row 20 begins at 80. Columns 8 and
    // 9 cover x from 128 to 160, the full width of the tank's lane.
    brick[20].replace(8, 2, "BB");  // y 80..96 over the lane x = 144
    steel[18].replace(8, 2, "SS");  // y 112..128
    // Clearing row 23 and columns 11 and 14 takes the wall away and leaves only the base in
    // columns 12 and 13. The tank then gets as far as x = 175, as the base begins at 192.
    bareBase[23] = std::string(26, '.');
    bareBase[24].replace(11, 4, ".HH.");
    bareBase[25].replace(11, 4, ".HH.");
    Case cases[] = {
        {"brick ahead", brick, kPadUp, {144, 64}},
        {"steel ahead", steel, kPadUp, {144, 96}},
        {"the base wall to the right", openField(), kPadRight, {159, 16}},
        {"the base itself to the right", bareBase, kPadRight, {175, 16}},
        {"the left edge", openField(), kPadLeft, {16, 16}},
        {"the top edge", Rows(26, std::string(26, '.')), kPadUp, {144, 400}},
    };
    // Stage 1 is rewritten and started afresh for each case, so no position or damage carries over
    // from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeStage(1, c.rows);
        ASSERT_NE(startStage(1), nullptr);
        enterPlayer();
        touchDown(c.padPoint);
        // The tank moves one unit a frame. The longest drive, from y = 16 to the top at 400, takes
        // 384 frames, so 420 are enough for every case.
        runFrames(420);
        touchUp(c.padPoint);
        EXPECT_EQ(player()->getPosition(), c.expected);
        // A few frames after the release show that the tank neither slides on nor is pushed back
        // from the obstacle.
        runFrames(5);
        EXPECT_EQ(player()->getPosition(), c.expected);
    }
}

TEST_F(BattleSceneTest, LiftingTheFingerStopsTheTankAtOnce) {
    // An empty field makes sure that only the lifted finger can stop the tank.
    writeStage(1, Rows(26, std::string(26, '.')));
    ASSERT_NE(startStage(1), nullptr);
    enterPlayer();
    touchDown(kPadUp);
    runFrames(10);
    touchMove(Vec2(300, 94));  // far off the pad to the right: keeps steering, now right
    runFrames(10);
    touchUp(Vec2(300, 94));
    // Taken before any further frame runs, so the second comparison would reveal even one unit of
    // movement after the release.
    Vec2 stopped = player()->getPosition();
    EXPECT_EQ(stopped, Vec2(154, 32)) << "10 up, the turn snaps y = 26 onto the lane 32, 10 right";
    runFrames(10);
    EXPECT_EQ(player()->getPosition(), stopped);
}

// The pause is set at 0.5 s, before the star is due at 1 s. Five paused seconds would be enough
// for the whole entry if any timer kept running.
TEST_F(BattleSceneTest, PauseStopsEveryTimerWhileThePadStillTakesTouches) {
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    runSeconds(0.5f);
    tapNode(battle->getPauseItem());
    ASSERT_TRUE(battle->isPaused());
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_TRUE(battle->getPauseItem()->isSelected()) << "the play picture while paused";
    runSeconds(5);
    EXPECT_EQ(stars(), 0) << "the entry did not start";
    EXPECT_FALSE(player()->isVisible());

    // The pad takes the touch and turns to heading 90, which is right, while the tank stays put:
    // input is still delivered, but no movement is carried out.
    touchDown(kPadRight);
    runFrames(20);
    EXPECT_TRUE(pad()->isPressed());
    EXPECT_EQ(pad()->getHeading(), 90);
    EXPECT_EQ(player()->getPosition(), Vec2(144, 16)) << "the tank does not move while paused";
    // The finger is lifted before the game resumes, so no held direction is left over.
    touchUp(kPadRight);
    EXPECT_FALSE(pad()->isPressed());

    tapNode(battle->getPauseItem());
    EXPECT_FALSE(battle->isPaused());
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_FALSE(battle->getPauseItem()->isSelected());
    // 0.5 s before the pause and 0.6 s after it make 1.1 s of play, just past the star's time at 1
    // s. Had the clock started anew, no star would be there yet.
    runSeconds(0.6f);
    EXPECT_EQ(stars(), 1) << "the entry resumes where it stood";
}

TEST_F(BattleSceneTest, TheFortificationTurnsTheWallToSteelForTenSecondsFromTheFirstSpade) {
    writeStage(1, openField());
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    // Pairs of column and row, in the order in which getHomeBricks must return them: down the left
    // side, across the top, then down the right side. Together they enclose the base in columns 12
    // and 13, rows 24 and 25.
    const int wall[8][2] = {{11, 23}, {11, 24}, {11, 25}, {12, 23}, {13, 23}, {14, 23}, {14, 24}, {14, 25}};
    ASSERT_EQ(battle->getHomeBricks().size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(battle->getHomeBricks()[i]->getTileCoord(), Vec2(wall[i][0], wall[i][1]));

    // Damage: two quarters of (11, 23) shot away, (14, 25) gone completely.
    int* bricks = battle->getBricks();
    // The brick array holds four quarters per tile and 26 * 4 = 104 entries per row of tiles. Tile
    // (11, 23) therefore owns the entries from 23 * 104 + 11 * 4 = 2436 to 2439.
    const int q = 23 * 104 + 11 * 4;
    // A 1 marks a quarter as shot away. The entry and its fragment are set separately, so both
    // must be set here and both must be cleared by the spade.
    bricks[q + 2] = bricks[q + 3] = 1;
    // addFragment takes the tile and the quarter's number within it, while getFragment takes the
    // flat index, so quarter 2 is found at q + 2.
    battle->addFragment(Vec2(11, 23), 2);
    battle->addFragment(Vec2(11, 23), 3);
    ASSERT_NE(battle->getFragment(q + 2), nullptr);
    map()->getLayer("bricksLayer")->removeTileAt(Vec2(14, 25));

    // The effect is applied directly, without a tool being picked up, and the ten seconds count
    // from here.
    player()->applyPowerUp(PlayerEntity::kToolSpade);
    EXPECT_TRUE(battle->getHomeProtected());
    // All eight tiles are checked, including the one removed above, so the steel has to fill gaps
    // as well as replace standing brick.
    for (const auto& tile : wall) EXPECT_EQ(gidAt(tile[0], tile[1]), GameScene::kSteelGid);
    EXPECT_EQ(bricks[q + 2], 0);
    EXPECT_EQ(bricks[q + 3], 0);
    EXPECT_EQ(battle->getFragment(q + 2), nullptr);
    EXPECT_EQ(battle->getFragment(q + 3), nullptr);
    EXPECT_EQ(gidAt(12, 24), 5) << "the base itself is left alone";

    runSeconds(5);
    // The second spade comes at 5 s. The checks at 9.9 s and 10.1 s enclose the end of the first
    // one; a restarted timer would hold the steel until 15 s.
    player()->applyPowerUp(PlayerEntity::kToolSpade);
    runSeconds(4.9f);
    EXPECT_TRUE(battle->getHomeProtected());
    for (const auto& tile : wall) EXPECT_EQ(gidAt(tile[0], tile[1]), GameScene::kSteelGid);
    runSeconds(0.2f);
    EXPECT_FALSE(battle->getHomeProtected()) << "the second spade does not extend the first";
    for (const auto& tile : wall) EXPECT_EQ(gidAt(tile[0], tile[1]), GameScene::kBrickGid);
    EXPECT_EQ(bricks[q + 2], 0) << "the wall is whole brick again";
    // This brings the clock to 16.1 s, past the 15 s at which a timer of the second spade would
    // have run out, so a late effect of it would show.
    runSeconds(6);
    EXPECT_FALSE(battle->getHomeProtected());
}

// The label shows one less than the lives, since the tank in play isn't counted: 3 lives show as
// 2, the extra tank makes 4 and shows 3, and a last life shows 0.
TEST_F(BattleSceneTest, TheLivesDisplayCountsTheTanksInReserve) {
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getLivesLabel()->getString(), "2");
    EXPECT_EQ(battle->getLivesLabel()->getTag(), GameScene::kLivesLabelTag);
    enterPlayer();
    player()->applyPowerUp(PlayerEntity::kToolTank);
    // The label is read only after a frame has run, here and after setLives below.
    runFrames(1);
    EXPECT_EQ(battle->getLivesLabel()->getString(), "3");
    GameManager::getInstance()->setLives(1);
    runFrames(1);
    EXPECT_EQ(battle->getLivesLabel()->getString(), "0");
    EXPECT_EQ(battle->getStageLabel()->getString(), "1");
}

TEST_F(BattleSceneTest, TheBrokenBaseEndsTheGameAndTheTallyFollows) {
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    enterPlayer();
    battle->gameOver();
    EXPECT_TRUE(GameManager::getInstance()->getOver());
    SpriteFrame* fail = SpriteFrameCache::getInstance()->getSpriteFrameByName("fail.png");
    EXPECT_TRUE(battle->getDefaultBoss()->isFrameDisplayed(fail));
    Sprite* banner = nullptr;
    // The banner is picked out by its z-order of 100 among the scene's direct children; with
    // several at that order the last one would win.
    for (Node* child : battle->getChildren())
        if (child->getLocalZOrder() == 100) banner = dynamic_cast<Sprite*>(child);
    ASSERT_NE(banner, nullptr);
    // It starts below the visible area, with its position at 4 minus its own height, and has
    // reached the centre of the screen at 3.1 s.
    EXPECT_EQ(banner->getPosition(), Vec2(400, 4 - banner->getContentSize().height));
    // At 2.9 s the battle must still be showing. The tally has to appear within the 3 s after the
    // banner's arrival.
    runSeconds(2.9f);
    EXPECT_EQ(sceneName(), "GameScene");
    runSeconds(0.2f);
    EXPECT_EQ(banner->getPosition(), Vec2(400, 240));
    EXPECT_TRUE(runUntilScene("ScoreScene", 3));
}

// The top and home layers are optional. The player still enters and drives freely: 30 frames at
// one unit each lead from y = 16 to 46.
TEST_F(BattleSceneTest, AMapWithoutTopOrHomeLayerPlays) {
    writeStage(1, openField(), /*withTop=*/false, /*withHome=*/false);
    ASSERT_NE(startStage(1), nullptr);
    enterPlayer();
    EXPECT_TRUE(player()->isVisible());
    touchDown(kPadUp);
    runFrames(30);
    EXPECT_EQ(player()->getPosition(), Vec2(144, 46));
}

TEST_F(BattleSceneTest, TheGameMapsLayersAreOrdered) {
    ASSERT_NE(startStage(1), nullptr);
    EXPECT_EQ(map()->getLayer("bricksLayer")->getLocalZOrder(), -10);
    EXPECT_EQ(map()->getLayer("TopLayer")->getLocalZOrder(), 10);
    EXPECT_EQ(map()->getLayer("HomeLayer")->getLocalZOrder(), 10);
    EXPECT_FALSE(map()->getLayer("HomeLayer")->isVisible());
    // The field is 26 * 16 = 416 units square, so this position centres it in the 800 by 480
    // design area: (800 - 416) / 2 = 192 and (480 - 416) / 2 = 32.
    EXPECT_EQ(map()->getPosition(), Vec2(192, 32));
    EXPECT_EQ(map()->getLocalZOrder(), 1);
    // The centre of the base's two by two tiles, which cover x from 192 to 224 and y from 0 to 32.
    EXPECT_EQ(scene()->getDefaultBoss()->getPosition(), Vec2(208, 16));
    EXPECT_EQ(scene()->getDefaultBoss()->getLocalZOrder(), -10);
}

// Unlike the top and home layers, the brick layer is required: without it there is no battle scene
// to return, a message is logged and the menu follows.
TEST_F(BattleSceneTest, AMapWithoutBricksLayerGoesBackToTheMainMenu) {
    writeStage(1, openField(), true, true, /*withBricks=*/false);
    EXPECT_EQ(startStage(1), nullptr);
    EXPECT_TRUE(Log::capturedContains("has no layer \"bricksLayer\""));
    EXPECT_TRUE(runUntilScene("MainMenuScene", 1));
}

TEST_F(BattleSceneTest, AStageWithoutAMapGoesBackToTheMainMenu) {
    // The game's assets without the maps.
    std::filesystem::create_directories(path("assets"));
    // Links every entry of the resource folder except the maps, so the missing map is the only
    // thing that can make the stage fail.
    for (const auto& entry : std::filesystem::directory_iterator(FORTVALE_RESOURCES_DIR))
        if (entry.path().filename() != "map")
            std::filesystem::create_symlink(entry.path(), path("assets/" + entry.path().filename().string()));
    // The search path is replaced, not extended; with the real resource folder still on it, the
    // map of stage 7 would be found there.
    FileUtils::getInstance()->setSearchPaths({path("assets")});
    EXPECT_EQ(startStage(7), nullptr);
    EXPECT_TRUE(Log::capturedContains("stage 7 has no map (map/tank7.tmx)"));
    EXPECT_TRUE(runUntilScene("MainMenuScene", 1));
}

TEST_F(BattleSceneTest, TheSoundButtonPictureFollowsTheSound) {
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(battle->isSoundOn());
    EXPECT_FALSE(battle->getSoundItem()->isSelected());
    // Each tap must change three things together: the scene's flag, the setting in StageManager
    // and the button's picture, whose selected state means off.
    tapNode(battle->getSoundItem());
    EXPECT_FALSE(battle->isSoundOn());
    EXPECT_FALSE(StageManager::GetSoundPlay());
    EXPECT_TRUE(battle->getSoundItem()->isSelected()) << "sound_off.png";
    tapNode(battle->getSoundItem());
    EXPECT_TRUE(battle->isSoundOn());
    EXPECT_TRUE(StageManager::GetSoundPlay());
    EXPECT_FALSE(battle->getSoundItem()->isSelected()) << "sound_on.png again";
}

TEST_F(BattleSceneTest, LookUpsOfAbsentNodesReportTheirMessage) {
    // This must come before a stage is started, because it asks for the current scene while there
    // is none.
    EXPECT_EQ(GameScene::getCurrentGameScene(), nullptr);
    EXPECT_TRUE(Log::capturedContains("GameScene instance not yet initialized!"));
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    // Removing the three caches from the map by their tags makes the look-ups below fail. Each
    // must return null and log its own message.
    for (int tag : {GameScene::kBulletCacheTag, GameScene::kEnemyCacheTag, GameScene::kToolCacheTag})
        battle->getTileMap()->removeChildByTag(tag);
    EXPECT_EQ(battle->getBulletCache(), nullptr);
    EXPECT_EQ(battle->getEnemyCache(), nullptr);
    EXPECT_EQ(battle->getToolCache(), nullptr);
    EXPECT_TRUE(Log::capturedContains("getBulletCache: node is not a BulletCache!"));
    EXPECT_TRUE(Log::capturedContains("getEnemyCache: node is not a EnemyCache!"));
    EXPECT_TRUE(Log::capturedContains("getToolCache: node is not a toolcache!"));
    EXPECT_TRUE(Log::capturedContains("(GameScene:"));
    // The batch is looked up without the enemy cache here, and the answer is null as well.
    EXPECT_EQ(battle->getEnemyBatch(), nullptr);
}

TEST_F(BattleSceneTest, EachStageReadsItsOwnEnemyTable) {
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->getStageEnemyTable().size(), 20u);
    EXPECT_EQ(battle->getStageEnemyType(4), 1);
    EXPECT_EQ(battle->getStageEnemyType(6), 2);
    // The table has 20 entries, so 21 lies outside it and yields 0. An empty table gives the same
    // answer for entry 4 further down.
    EXPECT_EQ(battle->getStageEnemyType(21), 0);

    // The replacement table has a key for stage 2 only, so looking up stage 1 fails. The key's
    // spelling must match the one the game asks for.
    writeFile("AI/AI.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>leve2</key><dict/></dict></plist>");
    // The test's own folder comes first, so its table is found before the game's; everything else
    // still comes from the resource folder. The stage has to be started again to read it.
    FileUtils::getInstance()->setSearchPaths({_root, FORTVALE_RESOURCES_DIR});
    battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->getStageEnemyTable().empty());
    EXPECT_EQ(battle->getStageEnemyType(4), 0);
    EXPECT_TRUE(Log::capturedContains("has no table \"leve1\""));
}

TEST_F(BattleSceneTest, TheSnapshotShowsTheBattle) {
    GameScene* battle = startStage(1);
    ASSERT_NE(battle, nullptr);
    enterPlayer();
    // Marks an early quarter and the very last one: 26 rows of 104 entries give 2704, so 2703 is
    // the highest valid index. The snapshot must list the indexes of the marked entries.
    battle->getBricks()[5] = 1;
    battle->getBricks()[2703] = 1;
    std::string json = StateSnapshot::toJson(1);
    // The raw text is searched instead of parsed values, so the order of the members and the
    // number format, such as 144.0, are checked too.
    EXPECT_NE(json.find("\"scene\":\"GameScene\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"player\":{\"x\":144.0,\"y\":16.0,\"rotation\":0.0,\"type\":0,\"visible\":true,\"mode\":1,"
                        "\"reload\":false}"),
              std::string::npos)
        << json;
    // The first enemy entered at 2 s and fired at once; the six power-ups wait hidden.
    EXPECT_NE(json.find("\"enemies\":[{\"x\":208.0,"), std::string::npos) << json;
    // The bullet shares the enemy's x of 208, and its rotation of 180 in the next check points
    // straight down.
    EXPECT_NE(json.find("\"bullets\":[{\"x\":208.0,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"rotation\":180.0,\"player\":false}],\"tools\":[{\"x\":0.0,\"y\":0.0,\"kind\":2,\"visible\":false}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"bricks\":[5,2703]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"homeProtected\":false"), std::string::npos) << json;
    EXPECT_NE(json.find("\"paused\":false"), std::string::npos) << json;
}

TEST_F(BattleSceneTest, StageOneLooksLikeAFinishedGame) {
    // The pixels read below exist only if frames are really drawn.
    Director::getInstance()->setDrawingEnabled(true);
    ASSERT_NE(startStage(1), nullptr);
    enterPlayer();
    ASSERT_TRUE(host().saveScreenshot(std::string(FORTVALE_BINARY_DIR) + "/battle-stage1.png"));
    // Joins the colour into text such as "36,34,35", so a failed check prints readable numbers;
    // alpha is left out.
    auto rgb = [this](float x, float y) {
        Color4B c = host().readDesignPixel(Vec2(x, y));
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    EXPECT_EQ(rgb(10, 240), "36,34,35") << "backdrop";
    // The field covers x from 192 to 608, so 188 and 611 lie just outside its left and right
    // sides, on the frame.
    EXPECT_EQ(rgb(188, 240), "255,255,255") << "frame";
    EXPECT_EQ(rgb(611, 100), "255,255,255") << "frame";
    EXPECT_EQ(rgb(200, 440), "0,0,0") << "field";
    // Map positions are shifted by the map's own (192, 32): the tank at (144, 16) appears at (336,
    // 48), and the base at (208, 16) appears at (400, 48). These checks ask only that something
    // other than the background is drawn.
    EXPECT_NE(rgb(336, 48), "0,0,0") << "the player's tank at (144, 16) on the map";
    EXPECT_NE(rgb(400, 48), "0,0,0") << "the base";
    EXPECT_NE(rgb(92, 420), "36,34,35") << "pause button";
    EXPECT_NE(rgb(94, 94), "36,34,35") << "direction pad";
    EXPECT_NE(rgb(705, 300), "36,34,35") << "lives panel";
}

}  // namespace
