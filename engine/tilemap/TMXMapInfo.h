// A TMX map (Tiled's XML format) read into plain data: map geometry, tilesets, tile layers and
// properties. Reading either yields a complete, checked map or nothing (with one log line saying
// which file is wrong and how); the tile map node is built from it.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXTilesetInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class TMXMapInfo {
public:
    /// Largest accepted map or layer side, in tiles: ten times the game's 26 x 26 stages, while a
    /// built map node (one quad per cell) stays a few megabytes.
    static constexpr int MAX_MAP_SIDE = 256;
    /// Largest accepted number of cells over all layers of one map (four full-size layers).
    static constexpr size_t MAX_TOTAL_CELLS = 4u * 256u * 256u;

    /// Reads `tmxFile` (found through FileUtils) and the external tilesets it names; nullptr when
    /// anything is missing or malformed.
    static std::unique_ptr<TMXMapInfo> createFromFile(const std::string& tmxFile);
    /// Parses a TMX document held in memory. External tilesets and images are resolved against
    /// `baseDirectory` ("" = FileUtils' search paths); `sourceName` names the document in log lines.
    static std::unique_ptr<TMXMapInfo> createFromMemory(const void* data, size_t size, const std::string& baseDirectory,
                                                        const std::string& sourceName = "<memory>");

    /// The file the map was read from (or the source name given to createFromMemory).
    const std::string& getSourceName() const { return _sourceName; }
    /// Map size in tiles.
    Size getMapSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    /// Grid cell size in pixels.
    Size getTileSize() const { return _tileSize; }
    const ValueMap& getProperties() const { return _properties; }
    /// Tilesets in ascending firstGid order.
    const std::vector<TMXTilesetInfo>& getTilesets() const { return _tilesets; }
    /// Tile layers in draw order, bottom first (group layers flattened in file order).
    const std::vector<TMXLayerInfo>& getLayers() const { return _layers; }
    /// The layer called `name`, or nullptr.
    const TMXLayerInfo* getLayer(const std::string& name) const;
    /// Names of the object groups, in file order (their objects are not read).
    const std::vector<std::string>& getObjectGroupNames() const { return _objectGroupNames; }

    /// The tileset covering `gid` (flags are ignored), or nullptr for 0 and GIDs no tileset covers.
    const TMXTilesetInfo* getTilesetForGid(uint32_t gid) const;
    /// The properties of the tile `gid` (flags are ignored), or nullptr when it has none.
    const ValueMap* getPropertiesForGid(uint32_t gid) const;
    /// Every tile's properties keyed by GID.
    const std::unordered_map<uint32_t, ValueMap>& getTileProperties() const { return _tileProperties; }

private:
    friend class TMXParser;
    TMXMapInfo() = default;

    std::string _sourceName;
    int _width = 0;
    int _height = 0;
    Size _tileSize;
    ValueMap _properties;
    std::vector<TMXTilesetInfo> _tilesets;
    std::vector<TMXLayerInfo> _layers;
    std::vector<std::string> _objectGroupNames;
    std::unordered_map<uint32_t, ValueMap> _tileProperties;
};

}  // namespace engine
