/*
 * Composes and inverts affine transforms and bounds rectangles that end up tilted. Each result is
 * a new value, so the operands stay unchanged. applyToRect handles upright and quarter-turned
 * cases itself and comes here for the rest.
 */
#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const AffineTransform AffineTransform::IDENTITY{};

AffineTransform AffineTransform::after(const AffineTransform& f) const {
    AffineTransform r;
    r.a = a * f.a + c * f.b;
    r.b = b * f.a + d * f.b;
    r.c = a * f.c + c * f.d;
    r.d = b * f.c + d * f.d;
    r.tx = a * f.tx + c * f.ty + tx;
    r.ty = b * f.tx + d * f.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse: scale (2, 0) gives det 0.
    if (det == 0) return IDENTITY;
    float inv = 1.f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // With a = d = 2 and tx = 10 this is -20 / 4 = -5, so 16 maps back to 3.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::applyToTurnedRect(const Rect& r) const {
    Vec2 p1 = apply({r.getMinX(), r.getMinY()});
    Vec2 p2 = apply({r.getMaxX(), r.getMinY()});
    Vec2 p3 = apply({r.getMinX(), r.getMaxY()});
    Vec2 p4 = apply({r.getMaxX(), r.getMaxY()});
    float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
