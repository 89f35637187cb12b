// The record of one brick tile of the base wall: where it is and the GID that the end of the
// fortification puts back there.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class Brick : public engine::Ref {
public:
    /// `tileCoord` is (column, row), row 0 at the top; `gid` the tile to restore (brick: 1).
    Brick(const engine::Vec2& tileCoord, int gid);

    const engine::Vec2& getTileCoord() const { return tileCoord; }
    int getGid() const { return gid; }

private:
    engine::Vec2 tileCoord;
    int gid;
};
