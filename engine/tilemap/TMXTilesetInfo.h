// One tileset of a TMX map as read from the file: its grid geometry, its image and its per-tile data.
// Plain data owned by the TMXMapInfo that read it; sizes are in image pixels.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

struct TMXTilesetInfo {
    std::string name;
    /// GID of the tileset's local tile 0; the tileset covers [firstGid, firstGid + tileCount).
    uint32_t firstGid = 0;
    /// Cell size in pixels (may differ from the map's grid, e.g. for tall tiles).
    Size tileSize;
    /// Pixels between neighbouring cells and around the image's edge.
    int spacing = 0;
    int margin = 0;
    /// Number of GIDs the tileset covers (for an image collection: the highest tile id + 1).
    uint32_t tileCount = 0;
    int columns = 0;
    /// Set for files that state neither tilecount nor the image size: `tileCount` then reaches up
    /// to the next tileset, and `columns` is 0 until the image is loaded (see columnsForImageWidth).
    bool sizedByImage = false;
    /// Drawing offset of every tile in pixels (x right, y down as Tiled writes it).
    Vec2 tileOffset;
    /// Path of the tileset image, already joined to the folder of the file that named it; "" for an
    /// image collection.
    std::string imageSource;
    /// Image size in pixels as the file states it (0 when not written).
    Size imageSize;
    /// Colour key as written ("ff00ff" or "#ff00ff"), "" when none.
    std::string transparentColor;
    /// The tileset's own properties.
    ValueMap properties;
    /// Properties per local tile id; only tiles that carry properties appear.
    std::unordered_map<uint32_t, ValueMap> tileProperties;
    /// Class per local tile id (the tile's `type` attribute, or `class` in files saved by Tiled 1.9).
    std::unordered_map<uint32_t, std::string> tileClasses;
    /// Image per local tile id, for image-collection tilesets.
    std::unordered_map<uint32_t, std::string> tileImages;

    /// True when `gid` (flags already cleared) lies in this tileset's range.
    bool containsGid(uint32_t gid) const { return gid >= firstGid && gid - firstGid < tileCount; }
    /// How many cells fit across an image `width` pixels wide with this margin and spacing.
    int columnsForImageWidth(float width) const {
        float step = tileSize.width + static_cast<float>(spacing);
        float fit = (width - 2.f * static_cast<float>(margin) + static_cast<float>(spacing)) / step;
        return fit > 0.f ? static_cast<int>(fit) : 0;
    }
    /// The pixel rectangle of `gid` in the tileset image (origin top-left, y down).
    Rect getRectForGid(uint32_t gid) const;
};

}  // namespace engine
