// Feeds arbitrary bytes to the TMX reader as a map document, then builds the map node the game
// draws from what it accepted. External tilesets and images resolve against the fixture folder, so
// inputs that name "tilesets/terrain.tsx" or "tiles.png" reach the .tsx reader and the layers'
// texture look-ups as well. The reader's size caps keep every accepted map small enough to build.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/TextureCache.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The fixture folder, found from this file's place in the tree so that the fuzzer may run anywhere.
std::string fixtureFolder() {
    std::string source = __FILE__;
    size_t slash = source.rfind("/fuzz/");
    return (slash == std::string::npos ? std::string(".") : source.substr(0, slash)) + "/tests/data/tmx";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = [] {
        engine::Log::setSink(nullptr);
        return fixtureFolder();
    }();
    std::shared_ptr<const engine::TMXMapInfo> map = engine::TMXMapInfo::createFromMemory(data, size, base, "fuzz.tmx");
    if (map) {
        if (map->getMapSize().width > engine::TMXMapInfo::MAX_MAP_SIDE ||
            map->getMapSize().height > engine::TMXMapInfo::MAX_MAP_SIDE)
            __builtin_trap();
        size_t cells = 0;
        // Touch what a tile map node reads, so that a map accepted as whole is also consistent.
        for (const engine::TMXLayerInfo& layer : map->getLayers()) {
            if (layer.gids.size() != static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height)) __builtin_trap();
            cells += layer.gids.size();
            for (uint32_t gid : layer.gids) {
                if (gid != 0 && !map->getTilesetForGid(gid)) __builtin_trap();
                map->getPropertiesForGid(gid);
            }
        }
        if (cells > engine::TMXMapInfo::MAX_TOTAL_CELLS) __builtin_trap();
        // The node the battle scene builds: one layer node per layer, a quad per drawn cell.
        engine::TMXTiledMap* node = engine::TMXTiledMap::createWithMapInfo(map);
        if (node) {
            for (const engine::TMXLayerInfo& layer : map->getLayers()) node->getLayer(layer.name);
            node->getProperty("name");
        }
        engine::AutoreleasePool::getInstance().clear();
        engine::TextureCache::getInstance()->removeAllTextures();
    }
    return 0;
}
