// Reading TMX maps: every layer encoding Tiled writes, external tilesets, flip flags, and refusal
// of malformed documents with one log line.
#include "engine/base/Log.h"
#include "engine/tilemap/TMXDataDecoder.h"
#include "engine/tilemap/TMXMapInfo.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace engine;

namespace {

// Also handed to createFromMemory as the base folder, so edited documents find the same tilesets
// and images as the files they come from.
const std::string kDataDir = std::string(FORTVALE_TEST_DATA_DIR) + "/tmx";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns null when the document is refused. The name labels the log line, as the malformed cases
// check.
std::unique_ptr<TMXMapInfo> parse(const std::string& document, const std::string& name = "edited.tmx") {
    return TMXMapInfo::createFromMemory(document.data(), document.size(), kDataDir, name);
}

// The cells make_fixtures.py writes into every map.
const std::vector<uint32_t> kGroundGids = {1, 2, 3, 4, 5, 0, 7, 8, 1, 1, 3, 2};
// Cells run row by row, so the 6 at index 5 is column 1 of row 1 in a map 4 wide.
const std::vector<uint32_t> kCoverGids = {0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0};

// Holds what the fixtures of the different encodings have in common. The assertions on sizes and
// on null come before the lines that index or dereference.
void expectFixtureMap(const TMXMapInfo& map) {
    EXPECT_EQ(map.getMapSize(), Size(4, 3));
    EXPECT_EQ(map.getTileSize(), Size(16, 16));

    const ValueMap& properties = map.getProperties();
    ASSERT_EQ(properties.size(), 5u);
    EXPECT_EQ(properties.at("music"), Value("stage.mp3"));
    EXPECT_EQ(properties.at("level"), Value(7));
    EXPECT_EQ(properties.at("gravity"), Value(2.f));
    EXPECT_EQ(properties.at("dark"), Value(false));
    // A path in a property stays as written, unlike a tileset image, whose path is joined to the
    // map's folder.
    EXPECT_EQ(properties.at("backdrop"), Value("images/back.png"));

    ASSERT_EQ(map.getLayers().size(), 2u);
    const TMXLayerInfo& ground = map.getLayers()[0];
    EXPECT_EQ(ground.name, "ground");
    EXPECT_EQ(ground.width, 4);
    EXPECT_EQ(ground.height, 3);
    EXPECT_EQ(ground.gids, kGroundGids);
    EXPECT_TRUE(ground.visible);
    EXPECT_EQ(ground.opacity, 1.f);
    EXPECT_EQ(ground.offset, Vec2(0, 0));
    EXPECT_EQ(ground.properties.at("solid"), Value(true));
    // Column comes first, then row: (0, 1) is index 4. Column 4 lies outside and must read as 0;
    // computed blindly it would hit index 4 too and return 5.
    EXPECT_EQ(ground.getGid(2, 0), 3u);
    EXPECT_EQ(ground.getGid(0, 1), 5u);
    EXPECT_EQ(ground.getGid(4, 0), 0u);

    const TMXLayerInfo& cover = map.getLayers()[1];
    EXPECT_EQ(cover.name, "cover");
    EXPECT_EQ(cover.gids, kCoverGids);
    EXPECT_FALSE(cover.visible);
    EXPECT_EQ(cover.opacity, 0.5f);
    EXPECT_EQ(cover.offset, Vec2(3, -2));
    EXPECT_EQ(map.getLayer("cover"), &cover);
    EXPECT_EQ(map.getLayer("missing"), nullptr);
    EXPECT_EQ(map.getObjectGroupNames(), std::vector<std::string>{"spawns"});

    // The tileset starts at GID 1, so GID 1 is its tile 0, GID 3 its tile 2 and GID 5 its tile 4.
    const ValueMap* brick = map.getPropertiesForGid(1);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->size(), 3u);
    EXPECT_EQ(brick->at("isBrick"), Value(true));
    EXPECT_EQ(brick->at("hp"), Value(4));
    EXPECT_EQ(brick->at("label"), Value("brick"));
    const ValueMap* steel = map.getPropertiesForGid(3);
    ASSERT_NE(steel, nullptr);
    EXPECT_EQ(steel->at("isSteel"), Value(true));
    EXPECT_EQ(steel->at("speed"), Value(0.5f));
    EXPECT_EQ(steel->at("tint"), Value("#ff336699"));
    const ValueMap* boss = map.getPropertiesForGid(5);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->at("isBoss"), Value(false));
    EXPECT_EQ(boss->at("note"), Value("two\nlines"));
    EXPECT_EQ(map.getPropertiesForGid(2), nullptr);
    EXPECT_EQ(map.getPropertiesForGid(0), nullptr);
    // Flag bits do not change which tile's properties apply.
    EXPECT_EQ(map.getPropertiesForGid(3 | TMX_FLIPPED_HORIZONTALLY), steel);
}

// The parameter is the suffix of a fixture file, as in map_csv.tmx; the fixtures hold the same map
// and differ in how the cells are stored.
class TMXEncodingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TMXEncodingTest, LoadsTheSameCellsAndProperties) {
    std::string file = kDataDir + "/map_" + GetParam() + ".tmx";
    auto map = TMXMapInfo::createFromFile(file);
    ASSERT_NE(map, nullptr);
    expectFixtureMap(*map);

    ASSERT_EQ(map->getTilesets().size(), 1u);
    const TMXTilesetInfo& tileset = map->getTilesets()[0];
    EXPECT_EQ(tileset.name, "tiles");
    EXPECT_EQ(tileset.firstGid, 1u);
    EXPECT_EQ(tileset.tileCount, 8u);
    EXPECT_EQ(tileset.columns, 4);
    EXPECT_EQ(tileset.margin, 1);
    EXPECT_EQ(tileset.spacing, 2);
    EXPECT_EQ(tileset.tileSize, Size(16, 16));
    EXPECT_EQ(tileset.imageSource, kDataDir + "/tiles.png");
    // These sizes agree with each other: four columns take 1 + 4 * 16 + 3 * 2 + 1 = 72 pixels
    // across, and two rows take 1 + 2 * 16 + 2 + 1 = 36 down.
    EXPECT_EQ(tileset.imageSize, Size(72, 36));
    EXPECT_EQ(tileset.tileClasses.at(0), "wall");
}

INSTANTIATE_TEST_SUITE_P(EveryTiledEncoding, TMXEncodingTest, ::testing::Values("csv", "base64", "zlib", "gzip", "xml"));

TEST(TMXMapInfo, KeepsFlipFlagsApartFromTheGid) {
    auto map = TMXMapInfo::createFromFile(kDataDir + "/map_zlib.tmx");
    ASSERT_NE(map, nullptr);
    const TMXLayerInfo& ground = map->getLayers()[0];
    // The CSV fixture writes these two cells as 2147483651 and 1610612738, that is 0x80000000 + 3
    // and 0x60000000 + 2; the shared GID check sees the plain 3 and 2.
    EXPECT_EQ(ground.flags[10], uint32_t(TMX_FLIPPED_HORIZONTALLY));
    EXPECT_EQ(ground.flags[11], uint32_t(TMX_FLIPPED_VERTICALLY | TMX_FLIPPED_DIAGONALLY));
    EXPECT_EQ(ground.flags[0], 0u);

    // All four bits come off, the hexagonal rotation too; flags on an empty cell leave it empty.
    std::string document = readText(kDataDir + "/map_csv.tmx");
    // 2147483648 is 0x80000000, a flag on GID 0, and 4026531847 is 0xF0000007, the four flags on
    // GID 7. The search text is 7 characters long and starts at cell 4, so the edits land in cells
    // 5 and 6.
    document.replace(document.find("5,0,7,8"), 7, "5,2147483648,4026531847,8");
    auto edited = parse(document);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->getLayers()[0].gids[5], 0u);
    EXPECT_EQ(edited->getLayers()[0].gids[6], 7u);
    EXPECT_EQ(edited->getLayers()[0].flags[6], uint32_t(TMX_FLAGS_MASK));
}

TEST(TMXMapInfo, ReadsAnExternalTilesetRelativeToItsOwnFile) {
    auto map = TMXMapInfo::createFromFile(kDataDir + "/external.tmx");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getTilesets().size(), 2u);
    const TMXTilesetInfo& terrain = map->getTilesets()[0];
    EXPECT_EQ(terrain.name, "terrain");
    EXPECT_EQ(terrain.firstGid, 1u);
    // tilesets/terrain.tsx names "../tiles.png": the image beside the map.
    EXPECT_EQ(terrain.imageSource, kDataDir + "/tiles.png");
    EXPECT_EQ(terrain.properties.at("author"), Value("fixtures"));
    // Saved by Tiled 1.9, which wrote the tile class as `class`.
    EXPECT_EQ(terrain.tileClasses.at(0), "wall");

    const TMXTilesetInfo& second = map->getTilesets()[1];
    EXPECT_EQ(second.firstGid, 9u);
    // The first tileset covers 1 to 8 and the second 9 to 16. A GID past the last tile belongs to
    // none, although 9 is the highest firstgid below it.
    EXPECT_EQ(map->getTilesetForGid(8), &terrain);
    EXPECT_EQ(map->getTilesetForGid(9), &second);
    EXPECT_EQ(map->getTilesetForGid(16), &second);
    EXPECT_EQ(map->getTilesetForGid(17), nullptr);
    EXPECT_EQ(map->getTilesetForGid(0), nullptr);

    EXPECT_EQ(map->getLayer("cover")->getGid(3, 1), 13u);
    // A GID minus its tileset's firstgid gives the tile: 9 and 1 are both tile 0, 13 is tile 4 of
    // the second tileset, and 10 is tile 1, which has no properties.
    EXPECT_EQ(map->getPropertiesForGid(1)->at("isBrick"), Value(true));
    EXPECT_EQ(map->getPropertiesForGid(9)->at("isBrick"), Value(true));
    EXPECT_EQ(map->getPropertiesForGid(13)->at("isBoss"), Value(false));
    EXPECT_EQ(map->getPropertiesForGid(10), nullptr);
}

TEST(TMXTilesetInfo, SourceRectanglesFollowMarginAndSpacing) {
    auto map = TMXMapInfo::createFromFile(kDataDir + "/map_csv.tmx");
    ASSERT_NE(map, nullptr);
    const TMXTilesetInfo& tileset = map->getTilesets()[0];
    // Tiles repeat every 16 + 2 pixels after a margin of 1. GID 8 is tile 7, column 3 of row 1: x
    // = 1 + 3 * 18 = 55, y = 1 + 18 = 19. The last case carries a flip flag, which must be masked
    // off before the arithmetic.
    struct Case {
        uint32_t gid;
        Rect rect;
    } cases[] = {
        {1, Rect(1, 1, 16, 16)}, {2, Rect(19, 1, 16, 16)}, {4, Rect(55, 1, 16, 16)},
        {5, Rect(1, 19, 16, 16)}, {8, Rect(55, 19, 16, 16)}, {3 | TMX_FLIPPED_VERTICALLY, Rect(37, 1, 16, 16)},
    };
    for (const Case& c : cases) {
        Rect got = tileset.getRectForGid(c.gid);
        EXPECT_TRUE(got.origin == c.rect.origin && got.size == c.rect.size)
            << "gid " << c.gid << ": expected (" << c.rect.origin.x << ", " << c.rect.origin.y << ") got (" << got.origin.x
            << ", " << got.origin.y << ")";
    }
}

// Tiled itself exports each layer as CSV of local tile ids (-1 empty, flags kept in the top bits);
// the reader must see the same cells in Tiled's own example and in our fixtures.
TEST(TMXMapInfo, AgreesWithTiledsOwnExport) {
    namespace fs = std::filesystem;
    const std::string examples = "/usr/share/doc/tiled/examples";
    struct Case {
        std::string file;
        std::string layer;  // "" for a map with one layer
    } cases[] = {
        {examples + "/desert.tmx", ""},          // base64+zlib, external tileset with margin and spacing
        {examples + "/rpg/island.tmx", "Over"},  // several layers, tileset in a .tsx
        {examples + "/sewers.tmx", "Top"},
        {examples + "/perspective_walls.tmx", "Walls level 2"},  // tileset without tilecount or image size
        {kDataDir + "/map_zlib.tmx", "ground"},
        {kDataDir + "/map_gzip.tmx", "ground"},
        {kDataDir + "/map_base64.tmx", "ground"},
        {kDataDir + "/map_xml.tmx", "ground"},
    };
    ASSERT_TRUE(fs::exists(examples)) << "Debian's tiled package provides " << examples;
    fs::path out = fs::temp_directory_path() / ("tmx_export_" + std::to_string(::getpid()));
    fs::create_directories(out);
    for (const Case& c : cases) {
        auto map = TMXMapInfo::createFromFile(c.file);
        ASSERT_NE(map, nullptr) << c.file;
        fs::path csv = out / "export.csv";
        // The offscreen platform lets the Qt program run without a display. std::system goes
        // through a shell, hence the quotes around both paths.
        std::string command = "QT_QPA_PLATFORM=offscreen tiled --export-map csv '" + c.file + "' '" + csv.string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // One layer: the named file; several: one file per layer with the name appended.
        fs::path exported = c.layer.empty() ? csv : out / ("export_" + c.layer + ".csv");
        const TMXLayerInfo& layer = c.layer.empty() ? map->getLayers().at(0) : *map->getLayer(c.layer);
        std::string text = readText(exported.string());
        ASSERT_FALSE(text.empty()) << exported;
        // Line ends become commas, so one split covers the rows as well; the empty pieces this
        // makes are skipped below.
        for (char& ch : text)
            if (ch == '\n' || ch == '\r') ch = ',';
        std::vector<uint32_t> gids, flags;
        std::stringstream stream(text);
        for (std::string cell; std::getline(stream, cell, ',');) {
            if (cell.empty()) continue;
            // Parsed as 64 bits and then narrowed, so -1 becomes 0xFFFFFFFF and a value with its
            // top bit set keeps its pattern.
            auto value = static_cast<uint32_t>(std::stoll(cell));
            bool empty = value == 0xFFFFFFFFu;
            // The export counts tiles from 0, so local 0 becomes GID 1; this holds for a layer
            // whose tiles come from a tileset with firstgid 1. The test for empty has to come
            // first, as -1 would otherwise look like a tile with all flags set.
            gids.push_back(empty ? 0 : (value & 0x0FFFFFFFu) + 1);
            flags.push_back(empty ? 0 : value & TMX_FLAGS_MASK);
        }
        EXPECT_EQ(gids, layer.gids) << c.file;
        EXPECT_EQ(flags, layer.flags) << c.file;
        // A stale export.csv would otherwise pass for the next map's result if that export wrote
        // nothing.
        fs::remove_all(out);
        fs::create_directories(out);
    }
    fs::remove_all(out);
}

// ---- malformed input -------------------------------------------------------------------------

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Packs three bytes into 24 bits and cuts them into four groups of 6. For 1, 0, 0 the chunk is
    // 0x010000, its groups are 0, 16, 0, 0, and the output is AQAA.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t chunk = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += alphabet[chunk >> 18 & 63];
        out += alphabet[chunk >> 12 & 63];
        // Missing bytes at the end become padding: one byte left over gives two characters and ==,
        // two give three and =.
        out += i + 1 < bytes.size() ? alphabet[chunk >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

// Cells of GID 1 as 32-bit little-endian numbers. The layers have 4 * 3 = 12 cells, or 48 bytes,
// so the wrong-length cases pass 11 or 13 to get 44 or 52.
std::vector<uint8_t> cellBytes(size_t cells) {
    std::vector<uint8_t> bytes(cells * 4, 0);
    for (size_t i = 0; i < cells; ++i) bytes[i * 4] = 1;
    return bytes;
}

// Makes one complete zlib or gzip stream; adding 16 to the window bits of 15 is what selects the
// gzip wrapper.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& raw, bool gzip) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&stream, raw.size()) + 32);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // This reaches zlib's function, not the one being defined: z_stream is a global type, so
    // argument lookup brings the global deflate in.
    deflate(&stream, Z_FINISH);
    // Cuts the spare room, as padding after the stream would itself be refused.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Replaces the payload of the first <data> element (the ground layer) with `payload`.
std::string withFirstPayload(std::string document, const std::string& payload) {
    size_t open = document.find("<data");
    // The payload starts after the > that closes the opening tag, so attributes such as encoding
    // stay in place.
    size_t start = document.find('>', open) + 1;
    size_t end = document.find("</data>", start);
    return document.replace(start, end - start, payload);
}

// Changes the first match only. A missing match fails the test and leaves the document as it was,
// so a fixture that has drifted is not mistaken for a rule that stopped working.
std::string replaced(std::string document, const std::string& from, const std::string& to) {
    size_t at = document.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture lacks '" << from << "'";
    if (at != std::string::npos) document.replace(at, from.size(), to);
    return document;
}

// One row of the table: load the fixture, apply edit, parse, and look for expected in the log
// line. The name is used for the test and for the document, so it must be unique and hold only
// letters, digits or underscores.
struct MalformedCase {
    const char* name;
    const char* fixture;  // map_<fixture>.tmx
    std::function<std::string(const std::string&)> edit;
    const char* expected;  // part of the log line
};

// GoogleTest finds this by argument type and prints the name; without it a failing parameter would
// be shown as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

// Captured by value, because the edit runs long after these parameters are gone.
std::function<std::string(const std::string&)> swap(std::string from, std::string to) {
    return [from, to](const std::string& document) { return replaced(document, from, to); };
}

std::function<std::string(const std::string&)> payload(std::string text) {
    return [text](const std::string& document) { return withFirstPayload(document, text); };
}

// Each row should bring in one fault, since the test wants a single log line. The trailing
// tilewidth in the size edits picks the map element over a layer, and 2147483657 is 0x80000000 +
// 9, a flag on the first GID past the 8 tiles. The payload AQAAA leaves one character over, whose
// 6 bits cannot make a byte.
const MalformedCase kMalformedCases[] = {
    {"NotXml", "csv", swap("</map>", "</mop>"), "not well-formed XML"},
    {"EmptyDocument", "csv", [](const std::string&) { return std::string(); }, "not well-formed XML"},
    {"RootIsNotMap", "csv", [](const std::string&) { return std::string("<tileset/>"); }, "root element is <tileset>"},
    {"Isometric", "csv", swap("orthogonal", "isometric"), "orientation 'isometric' is not supported"},
    {"Infinite", "csv", swap("infinite=\"0\"", "infinite=\"1\""), "infinite maps"},
    {"ZeroWidth", "csv", swap("width=\"4\" height=\"3\" tilewidth", "width=\"0\" height=\"3\" tilewidth"), "width='0'"},
    {"AbsurdHeight", "csv", swap("width=\"4\" height=\"3\" tilewidth", "width=\"4\" height=\"100000\" tilewidth"), "height='100000'"},
    {"WidthNotANumber", "csv", swap("width=\"4\" height=\"3\" tilewidth", "width=\"4x\" height=\"3\" tilewidth"), "width='4x'"},
    {"MissingTileHeight", "csv", swap(" tileheight=\"16\" infinite", " infinite"), "no tileheight"},
    {"LayerTooWide", "csv", swap("name=\"ground\" width=\"4\"", "name=\"ground\" width=\"257\""), "width='257'"},
    {"OpacityOutOfRange", "csv", swap("opacity=\"0.5\"", "opacity=\"2\""), "opacity 2 is outside"},
    {"CsvTooFewCells", "csv", swap("1,1,2147483651,1610612738", "1,1,2147483651"), "11 csv values, expected 12"},
    {"CsvTooManyCells", "csv", swap("1,1,2147483651,1610612738", "1,1,2147483651,1610612738,1"), "more than 12 csv values"},
    {"CsvBadCharacter", "csv", swap("5,0,7,8", "5,x,7,8"), "unexpected character 'x'"},
    {"CsvEmptyValue", "csv", swap("5,0,7,8", "5,,7,8"), "empty csv value"},
    {"CsvValueTooLarge", "csv", swap("5,0,7,8", "5,4294967296,7,8"), "larger than 32 bits"},
    {"CsvWithCompression", "csv", swap("encoding=\"csv\"", "encoding=\"csv\" compression=\"zlib\""), "with csv encoding"},
    {"GidBeyondTilesets", "csv", swap("5,0,7,8", "5,0,7,9"), "cell (3, 1) has GID 9, which no tileset covers"},
    {"FlaggedGidBeyondTilesets", "csv", swap("5,0,7,8", "5,0,7,2147483657"), "has GID 9"},
    {"UnknownEncoding", "csv", swap("encoding=\"csv\"", "encoding=\"hex\""), "unknown data encoding 'hex'"},
    {"NoData", "xml", [](const std::string& d) { return replaced(replaced(d, "<data>", "<nodata>"), "</data>", "</nodata>"); }, "has no <data>"},
    {"ChunkedData", "csv", payload("<chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">1</chunk>"), "chunked"},
    {"Base64BadCharacter", "base64", payload("AQAA*AAA"), "invalid base64 character '*'"},
    {"Base64Truncated", "base64", payload("AQAAA"), "truncated base64"},
    {"Base64DataAfterPadding", "base64", payload("AQ==AQAA"), "after '=' padding"},
    {"Base64WrongLength", "base64", payload(base64(cellBytes(11))), "44 bytes of cell data, expected 48"},
    {"ZlibCorrupt", "zlib", payload(base64(std::vector<uint8_t>(20, 0x55))), "zlib data: corrupt stream"},
    {"ZlibTruncated", "zlib",
     [](const std::string& d) {
         std::vector<uint8_t> stream = deflate(cellBytes(12), false);
         stream.resize(stream.size() / 2);
         return withFirstPayload(d, base64(stream));
     },
     "zlib data: truncated stream"},
    {"ZlibTooLong", "zlib", payload(base64(deflate(cellBytes(13), false))), "more than 48 bytes"},
    {"ZlibTooShort", "zlib", payload(base64(deflate(cellBytes(11), false))), "decompresses to 44 bytes, expected 48"},
    {"ZlibTrailingBytes", "zlib",
     [](const std::string& d) {
         std::vector<uint8_t> stream = deflate(cellBytes(12), false);
         // The cells decode fully; the single extra byte is what gets this refused.
         stream.push_back(0);
         return withFirstPayload(d, base64(stream));
     },
     "bytes after the end"},
    {"GzipGivenZlibStream", "gzip", payload(base64(deflate(cellBytes(12), false))), "gzip data: corrupt stream"},
    {"Zstd", "zlib", swap("compression=\"zlib\"", "compression=\"zstd\""), "zstd-compressed layer data is not supported"},
    {"UnknownCompression", "zlib", swap("compression=\"zlib\"", "compression=\"lzma\""), "unknown compression 'lzma'"},
    {"XmlTooManyTiles", "xml", swap("<tile/>", "<tile/><tile/>"), "more than 12 <tile> elements"},
    {"XmlTooFewTiles", "xml", swap("<tile/>", ""), "11 <tile> elements, expected 12"},
    {"XmlBadGid", "xml", swap("<tile gid=\"7\"/>", "<tile gid=\"-7\"/>"), "gid='-7'> is not a GID"},
    {"IntPropertyNotANumber", "csv", swap("type=\"int\" value=\"7\"", "type=\"int\" value=\"seven\""), "property 'level': 'seven'"},
    {"BoolPropertyNotABool", "csv", swap("type=\"bool\" value=\"false\"", "type=\"bool\" value=\"maybe\""), "'maybe' is not true or false"},
    {"FloatPropertyNotANumber", "csv", swap("value=\"0.5\"", "value=\"half\""), "tile 2 property 'speed'"},
    {"PropertyWithoutName", "csv", swap("name=\"music\" ", ""), "a <property> has no name"},
    {"TilesetWithoutFirstGid", "csv", swap("firstgid=\"1\" ", ""), "no firstgid"},
    {"TilesetFirstGidZero", "csv", swap("firstgid=\"1\"", "firstgid=\"0\""), "firstgid='0'"},
    {"TilesetWithoutTileWidth", "csv", swap("name=\"tiles\" tilewidth=\"16\"", "name=\"tiles\""), "tilewidth and tileheight are required"},
    {"TilesetNegativeSpacing", "csv", swap("spacing=\"2\"", "spacing=\"-2\""), "spacing='-2'"},
    {"TileWithoutId", "csv", swap("<tile id=\"2\">", "<tile>"), "a <tile> has no valid id"},
    {"TilesetWithoutImageOrTiles", "csv",
     [](const std::string& d) { return replaced(d, "<image source=\"tiles.png\" width=\"72\" height=\"36\"/>", ""); },
     "neither a tileset image nor tile images"},
    {"TwoTilesetsAtOneFirstGid", "csv",
     [](const std::string& d) {
         // Slipped in before the first layer. terrain.tsx exists and loads in another test, so the
         // clash with the map's own firstgid 1 is the only fault.
         return replaced(d, " <layer id=\"1\"", " <tileset firstgid=\"1\" source=\"tilesets/terrain.tsx\"/>\n <layer id=\"1\"");
     },
     "two tilesets have firstgid 1"},
    {"ExternalTilesetMissing", "csv",
     [](const std::string& d) { return replaced(d, " <layer id=\"1\"", " <tileset firstgid=\"20\" source=\"nowhere.tsx\"/>\n <layer id=\"1\""); },
     "tileset 'nowhere.tsx': file"},
    {"ExternalTilesetIsAFolder", "csv",
     [](const std::string& d) { return replaced(d, " <layer id=\"1\"", " <tileset firstgid=\"20\" source=\"tilesets\"/>\n <layer id=\"1\""); },
     "tileset 'tilesets': file"},
    {"ExternalTilesetAbsolutePath", "csv",
     [](const std::string& d) { return replaced(d, " <layer id=\"1\"", " <tileset firstgid=\"20\" source=\"/etc/passwd\"/>\n <layer id=\"1\""); },
     "absolute path '/etc/passwd'"},
    {"ExternalTilesetEscapes", "csv",
     [](const std::string& d) {
         std::string climb;
         for (int i = 0; i < 40; ++i) climb += "../";
         return replaced(d, " <layer id=\"1\"", " <tileset firstgid=\"20\" source=\"" + climb + "x.tsx\"/>\n <layer id=\"1\"");
     },
     "leaves the folder tree"},
    {"ExternalTilesetIsAMap", "csv",
     [](const std::string& d) { return replaced(d, " <layer id=\"1\"", " <tileset firstgid=\"20\" source=\"map_csv.tmx\"/>\n <layer id=\"1\""); },
     "tileset 'map_csv.tmx': the root element is <map>, expected <tileset>"},
    {"ImageAbsolutePath", "csv", swap("source=\"tiles.png\"", "source=\"/tmp/tiles.png\""), "image: absolute path"},
    {"GroupsNestedTooDeep", "csv",
     [](const std::string& d) {
         std::string open, close;
         // 70 levels pass the limit of 64, and the matching closing tags keep the XML well-formed.
         // The comma puts both appends inside the loop.
         for (int i = 0; i < 70; ++i) open += "<group>", close += "</group>";
         return replaced(d, " <objectgroup", open + close + " <objectgroup");
     },
     "nested deeper than 64"},
};

class TMXMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(TMXMalformedTest, IsRefusedWithOneLogLine) {
    const MalformedCase& c = GetParam();
    std::string document = c.edit(readText(kDataDir + "/map_" + c.fixture + ".tmx"));
    // Clearing after the start drops lines left from earlier tests, and the copy taken below keeps
    // the lines once capture has stopped.
    Log::startCapture();
    Log::clearCaptured();
    auto map = parse(document, std::string(c.name) + ".tmx");
    std::vector<std::string> lines = Log::captured();
    Log::stopCapture();
    EXPECT_EQ(map, nullptr);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "no log line" : lines[0] + " / " + lines.back());
    // The prefix proves that the line names the document passed to parse, not the fixture it was
    // made from.
    EXPECT_NE(lines[0].find(std::string("TMX ") + c.name + ".tmx: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.expected), std::string::npos) << "expected '" << c.expected << "' in: " << lines[0];
}

// Row names become test names, so one rule can be run alone with a GoogleTest filter.
INSTANTIATE_TEST_SUITE_P(EveryRule, TMXMalformedTest, ::testing::ValuesIn(kMalformedCases),
                         [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST(TMXMapInfo, MissingFileIsReported) {
    // No fixture handles capture here, so the checks are EXPECT and not ASSERT: a failure still
    // reaches stopCapture.
    Log::startCapture();
    Log::clearCaptured();
    EXPECT_EQ(TMXMapInfo::createFromFile(kDataDir + "/absent.tmx"), nullptr);
    EXPECT_TRUE(Log::capturedContains("absent.tmx: file not found"));
    Log::stopCapture();
}

TEST(TMXDataDecoder, Base64AcceptsMissingPaddingAndWhitespace) {
    // Padding is optional because the character count already tells the length: QQ holds 12 bits,
    // enough for one byte, and QUI holds 18, enough for two. Empty text is valid and gives no
    // bytes.
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {{"QQ==", {'A'}}, {"QQ", {'A'}}, {"QUI=", {'A', 'B'}}, {"QUI", {'A', 'B'}}, {"\n  QUJD\n  ", {'A', 'B', 'C'}}, {"", {}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        std::string why;
        EXPECT_TRUE(TMXDataDecoder::decodeBase64(c.text, out, why)) << c.text << ": " << why;
        EXPECT_EQ(out, c.bytes) << c.text;
    }
}

TEST(TMXDataDecoder, GzipMembersFollowingEachOtherContinueTheData) {
    // Two complete gzip streams are joined, as the gzip format permits. The decoder has to go on
    // after the first ends at 4 bytes to reach the 8 expected, while bytes that trail a zlib
    // stream are an error.
    std::vector<uint8_t> first = deflate({1, 0, 0, 0}, true), second = deflate({2, 0, 0, 0}, true);
    first.insert(first.end(), second.begin(), second.end());
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(TMXDataDecoder::inflate(first, true, 8, out, why)) << why;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
}

}  // namespace
