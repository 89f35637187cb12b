/*
 * Makes a scene node out of one tile layer of a shared map and draws its cells. init() copies the
 * tile numbers and flip flags, and buildQuad() turns each cell into a texture, a source rectangle
 * and a placement. _gids, _flags and _quads run in parallel, row by row from the top, so a change
 * to a cell's number or flags must be followed by buildQuad() for it. draw() works from a list
 * derived from _quads, which is rebuilt when a cell, the renderer, its mapping or the transform
 * changes.
 */
#include "engine/tilemap/TMXLayer.h"

#include "engine/backend/Renderer.h"
#include "engine/base/Log.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "engine/tilemap/TMXMapInfo.h"

#include <cmath>

namespace engine {

TMXLayer* TMXLayer::create(std::shared_ptr<const TMXMapInfo> mapInfo, size_t layerIndex) {
    return createWithInit<TMXLayer>(std::move(mapInfo), layerIndex);
}

// Gives back the reference textureFor() took on each texture. Images that failed to load are kept
// as null entries, hence the test.
TMXLayer::~TMXLayer() {
    for (auto& entry : _textures)
        if (entry.second) entry.second->release();
}

// The order matters: buildQuad() reads _mapInfo, _columns, _rows, _mapTileSize, _gids and _flags,
// and writes into _quads, so all of these must be set before the loop at the end.
bool TMXLayer::init(std::shared_ptr<const TMXMapInfo> mapInfo, size_t layerIndex) {
    if (!Node::init() || !mapInfo || layerIndex >= mapInfo->getLayers().size()) return false;
    _mapInfo = std::move(mapInfo);
    const TMXLayerInfo& info = _mapInfo->getLayers()[layerIndex];
    _layerName = info.name;
    _columns = info.width;
    _rows = info.height;
    _mapTileSize = _mapInfo->getTileSize();
    _properties = info.properties;
    // Copies, so that setTileGID() and removeTileAt() change this layer alone and leave the shared
    // map as it was read.
    _gids = info.gids;
    _flags = info.flags;

    setName(_layerName);
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Size(static_cast<float>(_columns) * _mapTileSize.width, static_cast<float>(_rows) * _mapTileSize.height));
    // Tiled's offsets point right and down; node positions right and up.
    setPosition(info.offset.x, -info.offset.y);
    setVisible(info.visible);
    // Scales and rounds to the nearest step: an opacity of 0.5 gives 127.5 and is stored as 128.
    setOpacity(static_cast<uint8_t>(std::lround(info.opacity * 255.f)));

    _quads.resize(_gids.size());
    for (size_t i = 0; i < _gids.size(); ++i) buildQuad(i);
    _cellDraws.reserve(_quads.size());
    return true;
}

// Turns a column and row, counted from the top left, into an index into the per-cell arrays.
// Fractions are cut off: in a layer 10 columns wide, (3.7, 2) gives 2 * 10 + 3 = 23. On failure it
// logs under the caller's operation name and leaves index alone.
bool TMXLayer::cellIndex(const Vec2& tileCoordinate, const char* operation, size_t& index) const {
    float x = tileCoordinate.x, y = tileCoordinate.y;
    // Written as a negated "inside" test because comparisons with NaN are false, so NaN is refused
    // too. It also keeps the casts to int below within range.
    if (!(x >= 0.f && y >= 0.f && x < static_cast<float>(_columns) && y < static_cast<float>(_rows))) {
        ENGINE_LOG_ERROR("TMXLayer '%s': %s (%g, %g) is outside the %d x %d layer", _layerName.c_str(), operation,
                         static_cast<double>(x), static_cast<double>(y), _columns, _rows);
        return false;
    }
    index = static_cast<size_t>(static_cast<int>(y)) * static_cast<size_t>(_columns) + static_cast<size_t>(static_cast<int>(x));
    return true;
}

// Returns the tile number without its flip flags. 0 stands for an empty cell and also for a
// coordinate outside the layer, which is logged.
int TMXLayer::getTileGIDAt(const Vec2& tileCoordinate) const {
    size_t index = 0;
    if (!cellIndex(tileCoordinate, "getTileGIDAt", index)) return 0;
    return static_cast<int>(_gids[index]);
}

// Takes the tile number and flip flags packed into one int and stores them apart. An unknown tile
// number is refused before anything is written, so the cell keeps its old tile.
void TMXLayer::setTileGID(int gid, const Vec2& tileCoordinate) {
    size_t index = 0;
    if (!cellIndex(tileCoordinate, "setTileGID", index)) return;
    // The cast keeps all the bits, so a gid that is negative because a flag sits in the sign bit
    // is still split correctly.
    uint32_t raw = static_cast<uint32_t>(gid);
    uint32_t plain = raw & ~static_cast<uint32_t>(TMX_FLAGS_MASK);
    if (plain != 0 && !_mapInfo->getTilesetForGid(plain)) {
        ENGINE_LOG_ERROR("TMXLayer '%s': setTileGID: no tileset of %s has GID %u", _layerName.c_str(),
                         _mapInfo->getSourceName().c_str(), plain);
        return;
    }
    _gids[index] = plain;
    // An empty cell carries no flags, so a gid of 0 with flags set clears the cell completely.
    _flags[index] = plain ? raw & TMX_FLAGS_MASK : 0;
    buildQuad(index);
}

void TMXLayer::removeTileAt(const Vec2& tileCoordinate) {
    size_t index = 0;
    if (!cellIndex(tileCoordinate, "removeTileAt", index)) return;
    _gids[index] = 0;
    _flags[index] = 0;
    buildQuad(index);
}

// The reference points into _properties, or to Value::Null for an unknown name, so callers need no
// pointer check.
const Value& TMXLayer::getProperty(const std::string& name) const {
    auto found = _properties.find(name);
    return found == _properties.end() ? Value::Null : found->second;
}

// Finds the image and the source rectangle for a tile number. A tile with an image of its own uses
// that whole image; other tiles are cut from the tileset's grid. A null result means that the cell
// is not drawn, and textureRect should then be ignored.
Texture2D* TMXLayer::textureFor(uint32_t gid, Rect& textureRect) {
    const TMXTilesetInfo* tileset = _mapInfo->getTilesetForGid(gid);
    if (!tileset) return nullptr;
    uint32_t localId = gid - tileset->firstGid;
    auto tileImage = tileset->tileImages.find(localId);
    const std::string& path = tileImage != tileset->tileImages.end() ? tileImage->second : tileset->imageSource;
    if (path.empty()) return nullptr;

    Texture2D* texture = nullptr;
    // Separates "not asked for yet" from "asked for and failed", as both leave texture null.
    // Without it each cell using a missing image would ask the cache again.
    bool known = false;
    for (const auto& entry : _textures) {
        if (entry.first == path) {
            texture = entry.second;
            known = true;
            break;
        }
    }
    if (!known) {
        // A missing image is reported once by the texture cache; its tiles stay in the layer's
        // data (collision still sees them) but are not drawn.
        texture = TextureCache::getInstance()->addImage(path);
        // Keeps the texture alive while _quads point at it; the destructor releases it once per
        // entry.
        if (texture) texture->retain();
        _textures.emplace_back(path, texture);
    }
    if (!texture) return nullptr;

    if (tileImage != tileset->tileImages.end()) {
        textureRect = Rect(Vec2::ZERO, texture->getContentSize());
        return texture;
    }
    // Old tilesets leave the column count to the image.
    int columns = tileset->columns > 0 ? tileset->columns : tileset->columnsForImageWidth(static_cast<float>(texture->getPixelsWide()));
    if (columns <= 0) return nullptr;
    float stepX = tileset->tileSize.width + static_cast<float>(tileset->spacing);
    float stepY = tileset->tileSize.height + static_cast<float>(tileset->spacing);
    // With margin 1, spacing 2, tiles of 32 and 8 columns, local tile 10 is in column 2 and row 1,
    // so its corner is at x = 1 + 2 * 34 = 69 and y = 1 + 34 = 35.
    textureRect = Rect(static_cast<float>(tileset->margin) + static_cast<float>(localId % static_cast<uint32_t>(columns)) * stepX,
                       static_cast<float>(tileset->margin) + static_cast<float>(localId / static_cast<uint32_t>(columns)) * stepY,
                       tileset->tileSize.width, tileset->tileSize.height);
    if (textureRect.getMaxX() > static_cast<float>(texture->getPixelsWide()) ||
        textureRect.getMaxY() > static_cast<float>(texture->getPixelsHigh())) {
        ENGINE_LOG_WARNING("TMXLayer '%s': tile %u lies outside the image '%s'; it is not drawn", _layerName.c_str(), gid, path.c_str());
        return nullptr;
    }
    return texture;
}

// Recomputes one cell from _gids and _flags, and marks the draw list as stale even when the cell
// turns out empty, since a removed tile must leave the list as well.
void TMXLayer::buildQuad(size_t index) {
    _cellDrawsStale = true;
    CellQuad& quad = _quads[index];
    // Reset first, so that each early return below leaves a null texture, which the drawing code
    // skips.
    quad = CellQuad();
    uint32_t gid = _gids[index];
    if (gid == 0) return;
    quad.texture = textureFor(gid, quad.textureRect);
    if (!quad.texture) return;

    // Cannot be null here: textureFor() returns a texture only after finding this same tileset.
    const TMXTilesetInfo* tileset = _mapInfo->getTilesetForGid(gid);
    int column = static_cast<int>(index % static_cast<size_t>(_columns));
    int row = static_cast<int>(index / static_cast<size_t>(_columns));
    // Tiles stand on the bottom-left corner of their cell, so taller tiles reach upwards.
    Vec2 origin(static_cast<float>(column) * _mapTileSize.width + tileset->tileOffset.x,
                static_cast<float>(_rows - 1 - row) * _mapTileSize.height - tileset->tileOffset.y);
    quad.local = Rect(origin, quad.textureRect.size);

    // Diagonal flip first, then horizontal and vertical: the renderer's quarter turn followed by a
    // vertical mirror is the diagonal flip, and the mirrors of the drawn quad combine as XOR.
    uint32_t flags = _flags[index];
    bool diagonal = (flags & TMX_FLIPPED_DIAGONALLY) != 0;
    quad.rotated = diagonal;
    quad.flipX = (flags & TMX_FLIPPED_HORIZONTALLY) != 0;
    // The != acts as XOR: a diagonal flip alone sets flipY, and a diagonal flip together with a
    // vertical one cancels it.
    quad.flipY = ((flags & TMX_FLIPPED_VERTICALLY) != 0) != diagonal;
}

// Announces the textures with the tint that draw() builds, first as whole images and then as the
// rectangle of each tile that is not rotated.
void TMXLayer::prepareOwnTextures(Renderer& renderer, uint8_t opacity) {
    const Color4B color(getColor(), opacity);
    for (const auto& named : _textures) renderer.prepareTexture(named.second, color);
    for (const CellQuad& quad : _quads)
        if (quad.texture && !quad.rotated) renderer.prepareTexture(quad.texture, color, &quad.textureRect);
}

void TMXLayer::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!cellDrawsHoldFor(renderer, transform)) workOutCellDraws(renderer, transform);
    // Colour and opacity are applied here and not kept in the draw list, so fading or tinting the
    // layer does not force a rebuild.
    const Color4B color(getColor(), opacity);
    for (const CellDraw& draw : _cellDraws) {
        if (draw.copied) {
            renderer.drawUprightCopy(draw.copy, color);
            continue;
        }
        const CellQuad& quad = _quads[draw.cell];
        renderer.drawTexturedQuad(quad.texture, quad.textureRect, quad.rotated, transform, quad.local, color, quad.flipX,
                                  quad.flipY);
    }
}

// The stored renderer is compared by address and not used through the pointer. All four conditions
// must hold, because the prepared copies depend on the renderer, its mapping and the transform as
// well as on the cells.
bool TMXLayer::cellDrawsHoldFor(const Renderer& renderer, const AffineTransform& transform) const {
    return !_cellDrawsStale && _cellDrawsRenderer == &renderer && _cellDrawsMapping == renderer.getMapping() &&
           _cellDrawsTransform == transform;
}

// Records what the list was built for, then adds one entry per visible cell in index order. Upper
// rows come first, so a tall tile in a lower row is drawn over the row above it.
void TMXLayer::workOutCellDraws(const Renderer& renderer, const AffineTransform& transform) {
    _cellDrawsStale = false;
    _cellDrawsRenderer = &renderer;
    _cellDrawsMapping = renderer.getMapping();
    _cellDrawsTransform = transform;
    _cellDraws.clear();  // reserved for every cell: no allocation
    for (size_t i = 0; i < _quads.size(); ++i) {
        const CellQuad& quad = _quads[i];
        if (!quad.texture) continue;
        CellDraw draw;
        draw.cell = static_cast<uint32_t>(i);
        // Turned and flipped tiles, and every tile on a GPU renderer, are drawn as quads.
        draw.copied = !quad.rotated && !quad.flipX && !quad.flipY &&
                      renderer.uprightCopyOf(quad.texture, quad.textureRect, transform, quad.local, draw.copy);
        _cellDraws.push_back(draw);
    }
}

}  // namespace engine
