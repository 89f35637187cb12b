/*
 * Turns text drawings of a stage into map files and starts battle scenes on them. writeStage puts
 * the map and its tile image in the test's folder and makes that folder the first search path, so
 * it has to run before startStage for the written map to take the place of the game's own. map()
 * and player() then read from whatever battle scene is current. Set-up switches drawing off on the
 * shared Director, and tear-down undoes that for the next test.
 */
#include "support/BattleTest.h"

#include <filesystem>
#include <sstream>

#include "BuildSettings.h"
#include "GameManager.h"
#include "PlayerEntity.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace battle::testing {

namespace {
// The game's tileset: GID 1 brick, 3 steel, 5, 6, 9 and 10 the base.
const char* const kTileset = R"(<tileset firstgid="1" name="fortvale" tilewidth="16" tileheight="16" tilecount="12" columns="4">
  <image source="fortvale_tiles.png" width="64" height="48"/>
  <tile id="0"><properties><property name="isBrick" type="bool" value="true"/></properties></tile>
  <tile id="2"><properties><property name="isSteel" type="bool" value="true"/></properties></tile>
  <tile id="4"><properties><property name="isBoss" type="bool" value="true"/></properties></tile>
  <tile id="5"><properties><property name="isBoss" type="bool" value="true"/></properties></tile>
  <tile id="8"><properties><property name="isBoss" type="bool" value="true"/></properties></tile>
  <tile id="9"><properties><property name="isBoss" type="bool" value="true"/></properties></tile>
 </tileset>
)";

// With four columns in the tileset, these form a 2 x 2 block of the image: 5 and 6 lie side by
// side, 9 and 10 right below them.
const int kBaseGids[] = {5, 6, 9, 10};

// Writes 676 cells whatever the size of `rows`: missing rows, short rows and unknown characters
// all become GID 0, so an empty Rows gives a complete blank layer.
std::string layerXml(int id, const char* name, const Rows& rows) {
    std::ostringstream out;
    out << " <layer id=\"" << id << "\" name=\"" << name << "\" width=\"26\" height=\"26\">\n  <data encoding=\"csv\">\n";
    // Counts the 'H' cells over the entire layer, not per row. A 2 x 2 block of them, read row by
    // row, therefore becomes 5 6 above 9 10, and a fifth 'H' starts again at 5.
    int baseTile = 0;
    for (size_t r = 0; r < 26; ++r) {
        for (size_t c = 0; c < 26; ++c) {
            char cell = r < rows.size() && c < rows[r].size() ? rows[r][c] : '.';
            int gid = 0;
            if (cell == 'B') gid = 1;
            else if (cell == 'S') gid = 3;
            else if (cell == 'H') gid = kBaseGids[baseTile++ % 4];
            // The comma also follows the last cell of a row, because the CSV is one list across
            // line breaks; only the very last cell goes without.
            out << gid << (r == 25 && c == 25 ? "" : ",");
        }
        out << "\n";
    }
    out << "</data>\n </layer>\n";
    return out.str();
}
}  // namespace

void BattleTest::SetUp() {
    GameTest::SetUp();
    // Frames run the game only; tests that look at pixels switch drawing back on.
    Director::getInstance()->setDrawingEnabled(false);
    // The frame cache can outlive a test, so the sheet is loaded only when it is absent. If
    // loading fails, the assertion makes the test framework skip the test body.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (!frames->isPlistLoaded("tank_quillon.plist")) {
        ASSERT_TRUE(frames->addSpriteFramesWithFile("tank_quillon.plist"));
    }
}

void BattleTest::TearDown() {
    // A test may end with the director paused; it is resumed before the base fixture tears down.
    Director::getInstance()->resume();
    Director::getInstance()->setDrawingEnabled(true);
    GameTest::TearDown();
}

// The level is set before the scene is created, so that the scene is built with it in place. The
// cast also gives nullptr when no child carries the tag or the child is of another type.
GameScene* BattleTest::startStage(int level) {
    GameManager::getInstance()->setLevel(level);
    runScene(GameScene::createScene());
    Scene* running = Director::getInstance()->getRunningScene();
    return running ? dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kLayerTag)) : nullptr;
}

Rows BattleTest::openField() {
    Rows rows(26, std::string(26, '.'));
    // Each replacement is as long as what it replaces, so rows stay 26 wide. The base fills
    // columns 12 and 13 of rows 24 and 25, with brick on its left, right and top.
    rows[23].replace(11, 4, "BBBB");
    rows[24].replace(11, 4, "BHHB");
    rows[25].replace(11, 4, "BHHB");
    return rows;
}

void BattleTest::writeStage(int level, const Rows& rows, bool withTop, bool withHome, bool withBricks) {
    std::ostringstream tmx;
    tmx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"26\" height=\"26\" "
           "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"4\" nextobjectid=\"1\">\n "
        << kTileset;
    if (withBricks) tmx << layerXml(1, "bricksLayer", rows);
    if (withTop) tmx << layerXml(2, "TopLayer", Rows{});
    if (withHome) tmx << layerXml(3, "HomeLayer", Rows{});
    tmx << "</map>\n";
    writeFile("map/tank" + std::to_string(level) + ".tmx", tmx.str());
    // The tileset names its image relative to the map, so the image must lie beside it. copy_file
    // creates no folders, so the map is written first, and without skip_existing a second stage in
    // the same test would throw.
    std::filesystem::copy_file(std::string(FORTVALE_RESOURCES_DIR) + "/map/fortvale_tiles.png", path("map/fortvale_tiles.png"),
                               std::filesystem::copy_options::skip_existing);
    // This replaces the whole list. The game's resources stay second, so files the test did not
    // write are still found.
    FileUtils::getInstance()->setSearchPaths({_root, FORTVALE_RESOURCES_DIR});
}

void BattleTest::enterPlayer() {
    // 1 s to begin, 1.1 s of star, and a few frames: each delay's first tick only starts it.
    runSeconds(GameScene::kBeginDelay + GameScene::kShowPlayerDelay);
    runFrames(4);
}

TMXTiledMap* BattleTest::map() const {
    GameScene* battle = scene();
    return battle ? battle->getTileMap() : nullptr;
}

PlayerEntity* BattleTest::player() const {
    GameScene* battle = scene();
    return battle ? battle->getDefaultPlayer() : nullptr;
}

// Only a shift by the corner of the screen rectangle: map and screen use the same scale.
Vec2 BattleTest::screenPoint(const Vec2& mapPoint) { return mapPoint + GameScene::getScreenRect().origin; }

}  // namespace battle::testing
