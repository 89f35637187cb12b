// One tile layer of a tile map, drawn as quads on its tileset texture. The cells can be read and
// changed while the game runs; a change shows in the next drawn frame. Owned by its TMXTiledMap
// (as a child node); it keeps the map data it was read from alive itself.
#pragma once

#include "engine/backend/Renderer.h"
#include "engine/base/Value.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;
class TMXMapInfo;
struct TMXLayerInfo;

class TMXLayer : public Node {
public:
    /// The layer `layerIndex` of `mapInfo`; nullptr when the index is out of range.
    static TMXLayer* create(std::shared_ptr<const TMXMapInfo> mapInfo, size_t layerIndex);
    ~TMXLayer() override;

    /// The GID at (column, row), row 0 at the top, flip flags cleared; 0 for an empty cell, and 0
    /// with a log line for a coordinate outside the layer.
    int getTileGIDAt(const Vec2& tileCoordinate) const;
    /// The same for whole (column, row), for callers that probe every frame.
    int getTileGIDAt(int column, int row) const {
        if (column < 0 || row < 0 || column >= _columns || row >= _rows)
            return getTileGIDAt(Vec2(static_cast<float>(column), static_cast<float>(row)));  // reports it
        return static_cast<int>(_gids[static_cast<size_t>(row) * static_cast<size_t>(_columns) + static_cast<size_t>(column)]);
    }
    /// Puts tile `gid` (flip flags allowed in the top bits) at (column, row); 0 empties the cell.
    /// A coordinate outside the layer or a GID no tileset covers is logged and changes nothing.
    void setTileGID(int gid, const Vec2& tileCoordinate);
    /// Empties the cell at (column, row).
    void removeTileAt(const Vec2& tileCoordinate);

    const std::string& getLayerName() const { return _layerName; }
    /// Columns and rows.
    Size getLayerSize() const { return Size(static_cast<float>(_columns), static_cast<float>(_rows)); }
    /// Size of one grid cell in points.
    const Size& getMapTileSize() const { return _mapTileSize; }
    const ValueMap& getProperties() const { return _properties; }
    /// The property `name`, or Value::Null.
    const Value& getProperty(const std::string& name) const;

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    TMXLayer() = default;
    using Node::init;
    bool init(std::shared_ptr<const TMXMapInfo> mapInfo, size_t layerIndex);

protected:
    void prepareOwnTextures(Renderer& renderer, uint8_t opacity) override;

private:
    // What one cell draws: a rectangle of a texture placed in the layer's points. Built when the
    // layer is made and redone only for a cell that changes, so drawing a frame allocates nothing.
    struct CellQuad {
        Texture2D* texture = nullptr;  // null for an empty cell or a tile whose image did not load
        Rect textureRect;              // texture pixels
        Rect local;                    // layer points, origin bottom left
        bool rotated = false;
        bool flipX = false;
        bool flipY = false;
    };

    bool cellIndex(const Vec2& tileCoordinate, const char* operation, size_t& index) const;
    void buildQuad(size_t index);
    Texture2D* textureFor(uint32_t gid, Rect& textureRect);

    std::shared_ptr<const TMXMapInfo> _mapInfo;
    std::string _layerName;
    int _columns = 0;
    int _rows = 0;
    Size _mapTileSize;
    ValueMap _properties;
    std::vector<uint32_t> _gids;
    std::vector<uint32_t> _flags;
    std::vector<CellQuad> _quads;
    // What a frame draws: the cells with a picture, in order, each with the copy the software
    // renderer makes of it when it is upright. A layer that stays put draws the same each frame,
    // so this is worked out again only when a tile, the layer's transform or the renderer's
    // mapping to output pixels changes.
    struct CellDraw {
        Renderer::UprightCopy copy;
        uint32_t cell = 0;
        bool copied = false;  // else drawn as its quad
    };
    bool cellDrawsHoldFor(const Renderer& renderer, const AffineTransform& transform) const;
    void workOutCellDraws(const Renderer& renderer, const AffineTransform& transform);
    std::vector<CellDraw> _cellDraws;
    bool _cellDrawsStale = true;
    const Renderer* _cellDrawsRenderer = nullptr;
    unsigned _cellDrawsMapping = 0;
    AffineTransform _cellDrawsTransform;
    // Textures by image path; each retained once by this layer.
    std::vector<std::pair<std::string, Texture2D*>> _textures;
};

}  // namespace engine
