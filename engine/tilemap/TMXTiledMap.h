// A TMX map as a node: its tile layers are child nodes (file order, z-order = layer index, named
// after the layer), its content size is the map's extent in points. Also answers the map's and
// the tiles' properties.
#pragma once

#include "engine/base/Value.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class TMXLayer;
class TMXMapInfo;

class TMXTiledMap : public Node {
public:
    /// Reads `tmxFile` (through FileUtils) and builds its layers; nullptr, with one log line saying
    /// what is wrong with which file, when it cannot be read.
    static TMXTiledMap* create(const std::string& tmxFile);
    /// Builds the map from data already read (e.g. TMXMapInfo::createFromMemory).
    static TMXTiledMap* createWithMapInfo(std::shared_ptr<const TMXMapInfo> mapInfo);

    /// The layer child called `name`, or nullptr (not owned: lives while it is a child of the map).
    TMXLayer* getLayer(const std::string& name) const;
    /// Map size in tiles.
    Size getMapSize() const { return _mapSize; }
    /// Grid cell size in points.
    Size getTileSize() const { return _tileSize; }
    const ValueMap& getProperties() const;
    /// The map property `name`, or Value::Null.
    const Value& getProperty(const std::string& name) const;
    /// The properties of tile `gid` (flip flags ignored) as a map value, or Value::Null for a GID
    /// without properties. The reference lives as long as the map.
    const Value& getPropertiesForGID(int gid) const;
    const TMXMapInfo& getMapInfo() const { return *_mapInfo; }

    TMXTiledMap() = default;
    using Node::init;
    bool init(std::shared_ptr<const TMXMapInfo> mapInfo);

private:
    std::shared_ptr<const TMXMapInfo> _mapInfo;
    Size _mapSize;
    Size _tileSize;
    // Per-GID properties held as values once, so that look-ups in collision checks copy nothing.
    std::unordered_map<uint32_t, Value> _gidProperties;
};

}  // namespace engine
