/*
 * Stores a tile's coordinate and GID as given, unchecked.
 */
#include "Brick.h"

Brick::Brick(const engine::Vec2& tileCoordinate, int tileGid) : tileCoord(tileCoordinate), gid(tileGid) {}
