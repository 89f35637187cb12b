// The tile map and tile layer nodes: layers as children, properties, cell reads and writes, and
// what an offscreen frame shows after a change.
#include "engine/backend/Renderer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/SceneTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

using namespace engine;

namespace {

// The build passes in the data folder as a string literal macro. Wrapping it in std::string first
// is what lets the + append the subfolder at run time.
const std::string kDataDir = std::string(FORTVALE_TEST_DATA_DIR) + "/tmx";

// Colours of the fixture tileset's tiles (make_fixtures.py), by GID.
const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kYellow(255, 255, 0, 255),
    kMagenta(255, 0, 255, 255), kCyan(0, 255, 255, 255), kGrey(128, 128, 128, 255), kBlack(0, 0, 0, 255);

// Gives failure messages a readable colour. The int casts make the stream print numbers, where a
// byte-sized channel would otherwise come out as a character.
std::string describe(const Color4B& c) {
    std::ostringstream out;
    out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
    return out.str();
}

// Compares red, green and blue only; alpha is left out, so a pixel with the right colour and
// another alpha still matches. The default tolerance of 2 absorbs rounding in blending and
// read-back.
bool near(const Color4B& a, const Color4B& b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class TMXTiledMapTest : public engine::testing::SceneTest {
protected:
    // The base set-up runs first, then the fixture folder joins the search paths. showMap needs
    // this, as it passes a bare file name; tests that call create themselves mostly give the full
    // path instead.
    void SetUp() override {
        SceneTest::SetUp();
        FileUtils::getInstance()->addSearchPath(kDataDir);
    }

    // The 4 x 3 fixture map, found by name through the search paths, placed at kOrigin in a
    // running scene.
    TMXTiledMap* showMap(const std::string& file = "map_csv.tmx") {
        TMXTiledMap* map = TMXTiledMap::create(file);
        // An ASSERT macro can't be used in a function that returns a value, so this records the
        // failure and the next line returns null. Callers have to assert on the result before they
        // use the map.
        EXPECT_NE(map, nullptr);
        if (!map) return nullptr;
        Scene* scene = Scene::create();
        map->setPosition(kOrigin);
        scene->addChild(map);
        // Several tests read pixels straight after showMap without running a frame themselves, so
        // they count on runScene having drawn one. Changes made after this point need a runFrames
        // call before they can be read.
        runScene(scene);
        return map;
    }

    // A design point inside cell (column, row) of the shown map; (fx, fy) in 0..1 from the
    // cell's bottom-left corner.
    Vec2 inCell(int column, int row, float fx = 0.5f, float fy = 0.5f) const {
        // Map rows count down from the top while design y grows upwards, hence 2 - row for a map
        // of three rows. The centre of cell (1, 1) is 100 + 16 * 1.5 = 124 in both directions; row
        // 0 covers y 132 to 148. A map of another height needs another constant here.
        return Vec2(kOrigin.x + 16.f * (static_cast<float>(column) + fx), kOrigin.y + 16.f * (static_cast<float>(2 - row) + fy));
    }

    // Reads what the last drawn frame left on the offscreen target, so a node changed since then
    // still shows its old look.
    Color4B pixel(const Vec2& designPoint) { return host().readDesignPixel(designPoint); }

    static constexpr Vec2 kOrigin{100.f, 100.f};
};

TEST_F(TMXTiledMapTest, LayersAreNamedChildrenInFileOrder) {
    TMXTiledMap* map = TMXTiledMap::create(kDataDir + "/map_csv.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), Size(4, 3));
    EXPECT_EQ(map->getTileSize(), Size(16, 16));
    // The content size is in design units, the map size times the tile size: 4 * 16 = 64 by 3 * 16
    // = 48.
    EXPECT_EQ(map->getContentSize(), Size(64, 48));

    // Exactly two children means the map adds nothing but its layers to itself. The checks below
    // pin each layer's z order to its place in the file, so the later layer draws on top.
    ASSERT_EQ(map->getChildrenCount(), 2u);
    TMXLayer* ground = map->getLayer("ground");
    TMXLayer* cover = map->getLayer("cover");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(map->getChildren()[0], ground);
    EXPECT_EQ(map->getChildren()[1], cover);
    EXPECT_EQ(ground->getLocalZOrder(), 0);
    EXPECT_EQ(cover->getLocalZOrder(), 1);
    EXPECT_EQ(map->getChildByName("cover"), cover);
    EXPECT_EQ(map->getLayer("bricksLayer"), nullptr);
    EXPECT_EQ(map->getLayer(""), nullptr);

    EXPECT_EQ(ground->getLayerName(), "ground");
    EXPECT_EQ(ground->getLayerSize(), Size(4, 3));
    EXPECT_EQ(ground->getContentSize(), Size(64, 48));
    EXPECT_EQ(ground->getProperty("solid"), Value(true));
    // A missing property reads as a null Value, so callers can test for it without a separate
    // lookup.
    EXPECT_TRUE(ground->getProperty("absent").isNull());
    EXPECT_TRUE(ground->isVisible());
    EXPECT_EQ(ground->getOpacity(), 255);
    // Saved hidden, at half opacity, 3 px right and 2 px down.
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(cover->getOpacity(), 128);
    EXPECT_EQ(cover->getPosition(), Vec2(3, 2));
}

TEST_F(TMXTiledMapTest, AnswersMapAndTileProperties) {
    TMXTiledMap* map = TMXTiledMap::create(kDataDir + "/external.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getProperties().at("level"), Value(7));
    EXPECT_EQ(map->getProperty("music"), Value("stage.mp3"));
    EXPECT_TRUE(map->getProperty("absent").isNull());

    const Value& brick = map->getPropertiesForGID(1);
    ASSERT_EQ(brick.getType(), Value::Type::MAP);
    EXPECT_TRUE(brick.asValueMap().at("isBrick").asBool());
    EXPECT_EQ(brick.asValueMap().at("hp").asInt(), 4);
    EXPECT_TRUE(map->getPropertiesForGID(3).asValueMap().at("isSteel").asBool());
    // The second tileset (firstgid 9) has its own copy of the properties.
    EXPECT_TRUE(map->getPropertiesForGID(9).asValueMap().at("isBrick").asBool());
    // A property stored as false is still present in the tile's map, which is different from a
    // tile that has no properties at all and answers null.
    EXPECT_FALSE(map->getPropertiesForGID(13).asValueMap().at("isBoss").asBool());
    // The flip flags sit in the high bits of the GID and have to be masked off before the lookup.
    // Comparing addresses shows that the flipped GID reaches the very same entry as plain 3, not
    // an equal copy.
    EXPECT_EQ(&map->getPropertiesForGID(static_cast<int>(3u | TMX_FLIPPED_HORIZONTALLY)), &map->getPropertiesForGID(3));
    // Null is the answer for the empty cell 0, for tiles without properties and for numbers
    // outside the tilesets. GIDs 2 and 10 are the second tile of either tileset, since 10 - 9 = 1.
    // The value -1 has its flag bits set too, and must not reach a tile once they are masked.
    for (int gid : {0, 2, 10, 17, -1}) EXPECT_TRUE(map->getPropertiesForGID(gid).isNull()) << "gid " << gid;
}

TEST_F(TMXTiledMapTest, ReadsAndWritesCellsByColumnAndRow) {
    TMXTiledMap* map = TMXTiledMap::create(kDataDir + "/map_gzip.tmx");
    ASSERT_NE(map, nullptr);
    TMXLayer* ground = map->getLayer("ground");
    struct Case {
        Vec2 tile;
        int gid;
    } cases[] = {{{0, 0}, 1}, {{3, 0}, 4}, {{0, 1}, 5}, {{1, 1}, 0}, {{2, 2}, 3}, {{3, 2}, 2}, {{2.9f, 0.5f}, 3}};
    // The last case has fractions: (2.9, 0.5) must read cell (2, 0), which holds 3. Rounding the
    // column to the nearest whole number would land in column 3 and read 4.
    for (const Case& c : cases)
        EXPECT_EQ(ground->getTileGIDAt(c.tile), c.gid) << "(" << c.tile.x << ", " << c.tile.y << ")";

    ground->setTileGID(3, Vec2(1, 1));
    EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 1)), 3);
    ground->removeTileAt(Vec2(0, 0));
    EXPECT_EQ(ground->getTileGIDAt(Vec2(0, 0)), 0);
    // Writing GID 0 empties a cell just as removeTileAt does; it is not treated as an unknown GID.
    ground->setTileGID(0, Vec2(3, 0));
    EXPECT_EQ(ground->getTileGIDAt(Vec2(3, 0)), 0);
    // Layers do not share cells.
    EXPECT_EQ(map->getLayer("cover")->getTileGIDAt(Vec2(1, 1)), 6);
}

TEST_F(TMXTiledMapTest, OutOfRangeCellsAndUnknownGidsAreLoggedAndChangeNothing) {
    TMXTiledMap* map = TMXTiledMap::create(kDataDir + "/map_csv.tmx");
    ASSERT_NE(map, nullptr);
    TMXLayer* ground = map->getLayer("ground");
    // The points (4, 0) and (0, 3) are the first ones past the right and bottom edges of the 4 x 3
    // layer. The row -0.5 matters because a plain cast to int turns it into 0, so a range check
    // made only after the cast would let it through.
    for (Vec2 outside : {Vec2(4, 0), Vec2(0, 3), Vec2(-1, 0), Vec2(0, -0.5f), Vec2(1000, 1000)}) {
        Log::clearCaptured();
        EXPECT_EQ(ground->getTileGIDAt(outside), 0);
        EXPECT_TRUE(Log::capturedContains("TMXLayer 'ground': getTileGIDAt")) << outside.x << ", " << outside.y;
        ground->setTileGID(1, outside);
        ground->removeTileAt(outside);
        // One line each for the read, the write and the removal. The capture is cleared at the
        // start of every round, so the count belongs to this point alone.
        EXPECT_EQ(Log::captured().size(), 3u);
    }
    Log::clearCaptured();
    // GID 9 lies just past the tiles this map knows, and -5 is no tile either even though its bits
    // include the flip flags. Each refused write logs one line and leaves the cell at its old
    // value of 1.
    ground->setTileGID(9, Vec2(0, 0));
    ground->setTileGID(-5, Vec2(0, 0));
    EXPECT_TRUE(Log::capturedContains("no tileset of"));
    EXPECT_EQ(Log::captured().size(), 2u);
    EXPECT_EQ(ground->getTileGIDAt(Vec2(0, 0)), 1);
}

TEST_F(TMXTiledMapTest, MissingOrBrokenMapGivesNothingAndOneLine) {
    Log::clearCaptured();
    EXPECT_EQ(TMXTiledMap::create("map/none.tmx"), nullptr);
    EXPECT_TRUE(Log::capturedContains("map/none.tmx"));
    EXPECT_EQ(Log::captured().size(), 1u);
    std::string broken = writeFile("broken.tmx", "<map orientation=\"isometric\"/>");
    // Cleared again after the file is written, so that the count below covers only what this
    // create call logs.
    Log::clearCaptured();
    EXPECT_EQ(TMXTiledMap::create(broken), nullptr);
    EXPECT_TRUE(Log::capturedContains("isometric"));
    EXPECT_EQ(Log::captured().size(), 1u);
}

TEST_F(TMXTiledMapTest, FrameShowsTheTilesWhereTheMapIs) {
    ASSERT_NE(showMap(), nullptr);
    struct Case {
        int column, row;
        Color4B colour;
    } cases[] = {{0, 0, kRed},    {1, 0, kGreen}, {2, 0, kBlue},  {3, 0, kYellow}, {0, 1, kMagenta}, {1, 1, kBlack},
                 {0, 2, kRed},    {2, 2, kBlue},  {3, 2, kGreen}, {3, 1, kGrey}};
    for (const Case& c : cases) {
        // Samples the lower right quarter of the cell, away from its borders. For cell (3, 1) that
        // is the point (160, 120).
        Color4B got = pixel(inCell(c.column, c.row, 0.75f, 0.25f));
        EXPECT_TRUE(near(got, c.colour)) << "cell (" << c.column << ", " << c.row << "): expected " << describe(c.colour)
                                         << " got " << describe(got);
    }
    // Nothing is drawn outside the map.
    EXPECT_TRUE(near(pixel(Vec2(kOrigin.x - 1, kOrigin.y + 8)), kBlack));
    EXPECT_TRUE(near(pixel(Vec2(kOrigin.x + 64.5f, kOrigin.y + 8)), kBlack));
}

TEST_F(TMXTiledMapTest, ChangedAndRemovedTilesShowInTheNextFrame) {
    TMXTiledMap* map = showMap("map_zlib.tmx");
    ASSERT_NE(map, nullptr);
    TMXLayer* ground = map->getLayer("ground");
    // Three different cells are changed before a single frame is run, so the frame has to pick up
    // all the pending changes together and not just the last one.
    ground->setTileGID(2, Vec2(1, 1));
    ground->removeTileAt(Vec2(0, 0));
    ground->setTileGID(6, Vec2(2, 0));
    runFrames(1);
    EXPECT_TRUE(near(pixel(inCell(1, 1)), kGreen)) << describe(pixel(inCell(1, 1)));
    EXPECT_TRUE(near(pixel(inCell(0, 0)), kBlack)) << describe(pixel(inCell(0, 0)));
    EXPECT_TRUE(near(pixel(inCell(2, 0)), kCyan)) << describe(pixel(inCell(2, 0)));
    // Neighbours are untouched.
    EXPECT_TRUE(near(pixel(inCell(1, 0)), kGreen));
    EXPECT_TRUE(near(pixel(inCell(0, 1)), kMagenta));
    // The cell can be filled again after being emptied.
    ground->setTileGID(4, Vec2(0, 0));
    runFrames(1);
    EXPECT_TRUE(near(pixel(inCell(0, 0)), kYellow)) << describe(pixel(inCell(0, 0)));
}

// A layer that stays put is copied as it was worked out the frame before; moving or fading it
// shows at once.
TEST_F(TMXTiledMapTest, AMapMovedOrFadedAfterAFrameShowsSoInTheNextFrame) {
    TMXTiledMap* map = showMap();
    ASSERT_NE(map, nullptr);
    map->setPosition(kOrigin + Vec2(16, 0));  // one cell to the right
    runFrames(1);
    // inCell still counts from kOrigin, not from the moved map. The red tile of column 0 therefore
    // appears where column 1 used to be, and the place of column 0 is left empty.
    EXPECT_TRUE(near(pixel(inCell(1, 0)), kRed)) << describe(pixel(inCell(1, 0)));
    EXPECT_TRUE(near(pixel(inCell(0, 0)), kBlack)) << describe(pixel(inCell(0, 0)));
    map->setPosition(kOrigin);
    map->getLayer("ground")->setOpacity(128);
    runFrames(1);
    Color4B faded = pixel(inCell(0, 0));
    // Red at opacity 128 over the black background gives 255 * 128 / 255 = 128. Reading it in cell
    // (0, 0) also shows that the move back to kOrigin took effect.
    EXPECT_NEAR(faded.r, 128, 2) << describe(faded);
}

TEST_F(TMXTiledMapTest, LayerVisibilityOpacityOffsetAndOrderApply) {
    TMXTiledMap* map = showMap();
    ASSERT_NE(map, nullptr);
    TMXLayer* cover = map->getLayer("cover");
    // Hidden as saved: cell (1, 1) shows the clear colour.
    EXPECT_TRUE(near(pixel(inCell(1, 1)), kBlack));

    cover->setVisible(true);
    runFrames(1);
    // Cyan at half opacity over the empty cell, shifted 3 right and 2 up: the cell's left edge
    // stays uncovered, and the cover reaches into the cell above.
    EXPECT_TRUE(near(pixel(inCell(1, 1)), Color4B(0, 128, 128, 255), 3)) << describe(pixel(inCell(1, 1)));
    // With the shift, the cover's tile in cell (1, 1) spans x 119 to 135 and y 118 to 134. The
    // first point, x 117, is inside the cell but left of the tile; the second, y 133, is in cell
    // (1, 0) yet still under the tile, so half cyan blends with green into (0, 255, 128).
    Vec2 leftEdge(kOrigin.x + 17, kOrigin.y + 24), intoCellAbove(kOrigin.x + 24, kOrigin.y + 33);
    EXPECT_TRUE(near(pixel(leftEdge), kBlack)) << describe(pixel(leftEdge));
    EXPECT_TRUE(near(pixel(intoCellAbove), Color4B(0, 255, 128, 255), 3)) << describe(pixel(intoCellAbove));

    // Drawn under the ground layer, the cover is hidden where the ground has tiles.
    map->getLayer("ground")->setTileGID(1, Vec2(1, 1));
    cover->setOpacity(255);
    runFrames(1);
    EXPECT_TRUE(near(pixel(inCell(1, 1)), kCyan)) << describe(pixel(inCell(1, 1)));
    // The ground layer has z order 0, so -1 puts the cover beneath it, and the red tile just
    // written to the ground hides it.
    cover->setLocalZOrder(-1);
    runFrames(1);
    EXPECT_TRUE(near(pixel(inCell(1, 1)), kRed)) << describe(pixel(inCell(1, 1)));

    map->setVisible(false);
    runFrames(1);
    EXPECT_TRUE(near(pixel(inCell(0, 0)), kBlack));
}

TEST_F(TMXTiledMapTest, FlipFlagsTurnTheTileAsTiledDoes) {
    TMXTiledMap* map = showMap();
    ASSERT_NE(map, nullptr);
    TMXLayer* ground = map->getLayer("ground");
    const uint32_t H = TMX_FLIPPED_HORIZONTALLY, V = TMX_FLIPPED_VERTICALLY, D = TMX_FLIPPED_DIAGONALLY;
    // GID 8 is grey with a blue top-left and a red top-right quarter.
    struct Case {
        const char* name;
        uint32_t flags;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"none", 0, kBlue, kRed, kGrey, kGrey},
        {"H", H, kRed, kBlue, kGrey, kGrey},
        {"V", V, kGrey, kGrey, kBlue, kRed},
        {"H|V (180)", H | V, kGrey, kGrey, kRed, kBlue},
        {"D", D, kBlue, kGrey, kRed, kGrey},
        {"D|H (90 cw)", D | H, kGrey, kBlue, kGrey, kRed},
        {"D|V (270 cw)", D | V, kRed, kGrey, kBlue, kGrey},
        {"D|H|V", D | H | V, kGrey, kRed, kGrey, kBlue},
    };
    // Reads the middle of each quarter in the order top left, top right, bottom left, bottom
    // right. The want and corner arrays use the same order, and the three have to stay in step.
    auto quarters = [this](int column, int row) {
        return std::vector<Color4B>{pixel(inCell(column, row, 0.25f, 0.75f)), pixel(inCell(column, row, 0.75f, 0.75f)),
                                    pixel(inCell(column, row, 0.25f, 0.25f)), pixel(inCell(column, row, 0.75f, 0.25f))};
    };
    const char* corner[4] = {"top left", "top right", "bottom left", "bottom right"};
    for (const Case& c : cases) {
        // The diagonal flag swaps the top right and bottom left corners first, and the mirrors
        // apply to that result. For D|H, blue, grey / red, grey becomes grey, blue / grey, red.
        // The ground has no tile of its own in cell (1, 1) and the cover stays hidden, so nothing
        // else colours the samples.
        ground->setTileGID(static_cast<int>(8u | c.flags), Vec2(1, 1));
        // The read gives the bare GID, so the flags just written are not part of the answer.
        EXPECT_EQ(ground->getTileGIDAt(Vec2(1, 1)), 8);
        runFrames(1);
        std::vector<Color4B> got = quarters(1, 1);
        Color4B want[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(got[i], want[i])) << c.name << " " << corner[i] << ": expected " << describe(want[i]) << " got "
                                               << describe(got[i]);
    }

    // flips.tmx holds the same combinations in this order, and Tiled's own renderer draws them as
    // the table says (make_fixtures.py --check); read from the file they must look the same here.
    TMXTiledMap* flips = TMXTiledMap::create(kDataDir + "/flips.tmx");
    ASSERT_NE(flips, nullptr);
    ASSERT_EQ(flips->getMapSize(), Size(8, 1));
    map->setVisible(false);
    // Row 0 of a one-row map sits where row 2 of the 4 x 3 map is.
    flips->setPosition(kOrigin);
    map->getParent()->addChild(flips);
    runFrames(1);
    for (int column = 0; column < 8; ++column) {
        // The column is used as the index into the table above, so the order of its rows is tied
        // to the cells of flips.tmx. A new or moved row needs the same change in that file.
        const Case& c = cases[column];
        std::vector<Color4B> got = quarters(column, 2);
        Color4B want[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(got[i], want[i])) << "flips.tmx " << c.name << " " << corner[i] << ": expected " << describe(want[i])
                                               << " got " << describe(got[i]);
    }
}

TEST_F(TMXTiledMapTest, OneLayerIsOneBatch) {
    TMXTiledMap* map = showMap();
    ASSERT_NE(map, nullptr);
    // Hidden explicitly so that the counts below cover the ground layer alone, whatever the file
    // says.
    map->getLayer("cover")->setVisible(false);
    runFrames(1);
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The map has 4 * 3 = 12 cells and cell (1, 1) is empty, which leaves 11 quads. An empty cell
    // must not cost a quad.
    EXPECT_EQ(renderer->getQuadCount(), 11);  // the ground layer's non-empty cells
    EXPECT_EQ(renderer->getBatchCount(), 1);
}

}  // namespace
