// One tile layer of a TMX map as read from the file: its cells (GIDs with the flip flags split off),
// its display attributes and its properties. Plain data owned by the TMXMapInfo that read it.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// The flag bits Tiled stores in the top of a GID.
enum TMXTileFlags : uint32_t {
    TMX_FLIPPED_HORIZONTALLY = 0x80000000u,
    TMX_FLIPPED_VERTICALLY = 0x40000000u,
    TMX_FLIPPED_DIAGONALLY = 0x20000000u,
    TMX_ROTATED_HEXAGONAL_120 = 0x10000000u,
    TMX_FLAGS_MASK = 0xF0000000u,
};

struct TMXLayerInfo {
    std::string name;
    /// Columns and rows; `gids.size() == width * height`.
    int width = 0;
    int height = 0;
    /// Row-major cells, row 0 at the top; flags cleared, 0 = empty.
    std::vector<uint32_t> gids;
    /// The flag bits of each cell (the TMXTileFlags part of the GID as written), parallel to `gids`.
    std::vector<uint32_t> flags;
    /// False when the layer (or a group holding it) was saved hidden.
    bool visible = true;
    /// 0..1, multiplied through enclosing groups.
    float opacity = 1.f;
    /// Drawing offset in pixels, x right and y down as Tiled writes it; includes enclosing groups.
    Vec2 offset;
    ValueMap properties;

    /// The GID at (column, row), row 0 at the top; 0 outside the layer.
    uint32_t getGid(int column, int row) const {
        if (column < 0 || row < 0 || column >= width || row >= height) return 0;
        return gids[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    }
};

}  // namespace engine
