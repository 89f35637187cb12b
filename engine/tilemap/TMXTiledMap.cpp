/*
 * Turns parsed map data into a node with one child per tile layer. Both factories end in init(),
 * which stores the shared map data first, then takes the sizes from it, wraps the per-tile
 * properties and builds the layers. getProperties() and getProperty() read that stored data, so
 * they work only after init() has succeeded.
 */
#include "engine/tilemap/TMXTiledMap.h"

#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    // The reader logs the one line that says what is wrong with which file.
    std::unique_ptr<TMXMapInfo> mapInfo = TMXMapInfo::createFromFile(tmxFile);
    if (!mapInfo) return nullptr;
    return createWithMapInfo(std::move(mapInfo));
}

TMXTiledMap* TMXTiledMap::createWithMapInfo(std::shared_ptr<const TMXMapInfo> mapInfo) {
    return createWithInit<TMXTiledMap>(std::move(mapInfo));
}

bool TMXTiledMap::init(std::shared_ptr<const TMXMapInfo> mapInfo) {
    if (!Node::init() || !mapInfo) return false;
    _mapInfo = std::move(mapInfo);
    _mapSize = _mapInfo->getMapSize();
    _tileSize = _mapInfo->getTileSize();
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Size(_mapSize.width * _tileSize.width, _mapSize.height * _tileSize.height));
    for (const auto& entry : _mapInfo->getTileProperties()) _gidProperties.emplace(entry.first, Value(entry.second));

    const auto& layers = _mapInfo->getLayers();
    for (size_t i = 0; i < layers.size(); ++i) {
        TMXLayer* layer = TMXLayer::create(_mapInfo, i);
        // One layer that cannot be built fails the whole init().
        if (!layer) return false;
        addChild(layer, static_cast<int>(i), layers[i].name);
    }
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (Node* child : getChildren()) {
        // Children that are not tile layers are skipped; of two layers with the same name the
        // first child wins.
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

const ValueMap& TMXTiledMap::getProperties() const { return _mapInfo->getProperties(); }

const Value& TMXTiledMap::getProperty(const std::string& name) const {
    const ValueMap& properties = _mapInfo->getProperties();
    auto found = properties.find(name);
    return found == properties.end() ? Value::Null : found->second;
}

const Value& TMXTiledMap::getPropertiesForGID(int gid) const {
    // A GID with its top flag bit set arrives as a negative int; the cast to unsigned keeps its
    // bits, so the mask leaves the plain GID.
    auto found = _gidProperties.find(static_cast<uint32_t>(gid) & ~static_cast<uint32_t>(TMX_FLAGS_MASK));
    return found == _gidProperties.end() ? Value::Null : found->second;
}

}  // namespace engine
