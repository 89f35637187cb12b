#include "engine/base/Geometry.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const AffineTransform AffineTransform::IDENTITY{};

namespace {
Rect spanning(const Vec2& p, const Vec2& q) {
    const float minX = std::min(p.x, q.x), minY = std::min(p.y, q.y);
    return {minX, minY, std::max(p.x, q.x) - minX, std::max(p.y, q.y) - minY};
}
}  // namespace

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
    if (det == 0) return IDENTITY;
    float inv = 1.f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    // Upright, mirrored or quarter-turned (every box the battle asks for): two corners tell it all,
    // and give exactly what the four would.
    if (b == 0.f && c == 0.f) return spanning({a * r.getMinX() + tx, d * r.getMinY() + ty}, {a * r.getMaxX() + tx, d * r.getMaxY() + ty});
    if (a == 0.f && d == 0.f) return spanning({c * r.getMinY() + tx, b * r.getMinX() + ty}, {c * r.getMaxY() + tx, b * r.getMaxX() + ty});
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
