// Points, sizes, rectangles and 2D affine transforms, in design points unless a caller says otherwise.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }

    static const Vec2 ZERO;
};

using Point = Vec2;

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    /// Edges included.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// Rectangles that only touch count as intersecting.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static const Rect ZERO;
};

/// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    constexpr bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    constexpr bool operator!=(const AffineTransform& o) const { return !(*this == o); }
    /// The transform that applies `first`, then this one.
    AffineTransform after(const AffineTransform& first) const;
    AffineTransform inverted() const;
    /// The axis-aligned bounds of `r` once transformed.
    Rect applyToRect(const Rect& r) const {
        // Upright, mirrored or quarter-turned (every box the battle asks for, every bullet every
        // frame): two corners tell it all, and give exactly what the four would.
        if (b == 0.f && c == 0.f)
            return spanning({a * r.getMinX() + tx, d * r.getMinY() + ty}, {a * r.getMaxX() + tx, d * r.getMaxY() + ty});
        if (a == 0.f && d == 0.f)
            return spanning({c * r.getMinY() + tx, b * r.getMinX() + ty}, {c * r.getMaxY() + tx, b * r.getMaxX() + ty});
        return applyToTurnedRect(r);
    }

    static const AffineTransform IDENTITY;

private:
    // As std::min and std::max pick (the first of equals).
    static Rect spanning(const Vec2& p, const Vec2& q) {
        const float minX = q.x < p.x ? q.x : p.x, minY = q.y < p.y ? q.y : p.y;
        const float maxX = p.x < q.x ? q.x : p.x, maxY = p.y < q.y ? q.y : p.y;
        return {minX, minY, maxX - minX, maxY - minY};
    }
    Rect applyToTurnedRect(const Rect& r) const;
};

}  // namespace engine
