// Feeds arbitrary bytes to the TMX reader as a map document. External tilesets resolve against the
// fixture folder, so inputs that name "tilesets/terrain.tsx" reach the .tsx reader as well.
#include "engine/base/Log.h"
#include "engine/tilemap/TMXMapInfo.h"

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
    auto map = engine::TMXMapInfo::createFromMemory(data, size, base, "fuzz.tmx");
    if (map) {
        // Touch what a tile map node reads, so that a map accepted as whole is also consistent.
        for (const engine::TMXLayerInfo& layer : map->getLayers()) {
            if (layer.gids.size() != static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height)) __builtin_trap();
            for (uint32_t gid : layer.gids) {
                if (gid != 0 && !map->getTilesetForGid(gid)) __builtin_trap();
                map->getPropertiesForGid(gid);
            }
        }
    }
    return 0;
}
