#include "engine/backend/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Texture2D.h"

namespace engine {

namespace {
// std::lround without its library call (not inlined while maths functions set errno), for the
// several roundings of every copied quad: halves away from zero. The rest after truncation is
// exact in float; far-off values are clamped (nothing that far is drawn).
int roundToPixel(float value) {
    constexpr int kFar = 1 << 30;
    if (!(std::fabs(value) < static_cast<float>(kFar))) return value > 0 ? kFar : -kFar;
    const int whole = static_cast<int>(value);
    const float rest = value - static_cast<float>(whole);
    return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

// A rectangle of texture pixels, as SDL takes it.
SDL_Rect pixelsOf(const Rect& part) {
    return {roundToPixel(part.getMinX()), roundToPixel(part.getMinY()), roundToPixel(part.size.width),
            roundToPixel(part.size.height)};
}
}  // namespace

Renderer::Renderer() {
    _vertices.reserve(4 * 4096);
    _indices.reserve(6 * 4096);
    _clipStack.reserve(8);
    _pendingFills.reserve(kMostPendingFills);
}

void Renderer::setTarget(SDL_Renderer* sdlRenderer, int outputWidth, int outputHeight) {
    _sdl = sdlRenderer;
    _outputWidth = outputWidth;
    _outputHeight = outputHeight;
    _drawColorKnown = _drawBlendKnown = false;
    SDL_RendererInfo info{};
    _software = sdlRenderer && SDL_GetRendererInfo(sdlRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    setDesignSize(_designSize);
}

void Renderer::setDesignSize(const Size& designSize) {
    ++_mapping;  // also for a new target, which calls this
    _designSize = designSize;
    _scaleX = designSize.width > 0 ? static_cast<float>(_outputWidth) / designSize.width : 1.f;
    _scaleY = designSize.height > 0 ? static_cast<float>(_outputHeight) / designSize.height : 1.f;
}

SDL_FPoint Renderer::toScreen(const Vec2& p) const {
    return {p.x * _scaleX, (_designSize.height - p.y) * _scaleY};
}

void Renderer::beginFrame(const Color4B& clearColor) {
    _batches = 0;
    _batchOpen = false;
    _quads = 0;
    _clipStack.clear();
    _pendingFills.clear();
    if (!_sdl) return;
    SDL_RenderSetClipRect(_sdl, nullptr);
    if (_software) {
        // An unblended fill of the whole output is a clear; queued, it is dropped when the
        // frame's first fill covers the output anyway.
        queueOpaqueFill({0, 0, _outputWidth, _outputHeight}, {clearColor.r, clearColor.g, clearColor.b, clearColor.a});
        return;
    }
    setDrawColor({clearColor.r, clearColor.g, clearColor.b, clearColor.a});
    SDL_RenderClear(_sdl);
}

namespace {
bool contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
}  // namespace

void Renderer::queueOpaqueFill(const SDL_Rect& rect, SDL_Color color) {
    if (rect.w <= 0 || rect.h <= 0) return;
    // Unblended fills only overwrite: one hidden by a later one need not be drawn, and one that a
    // later one lies inside is drawn as the strips around it. The battle stacks three (backdrop,
    // frame, field), each inside the last: each pixel is then written once.
    size_t kept = 0;
    for (const PendingFill& fill : _pendingFills)
        if (!contains(rect, fill.rect)) _pendingFills[kept++] = fill;
    _pendingFills.resize(kept);
    if (_pendingFills.size() + 5 > kMostPendingFills) drawPendingFills();
    for (size_t i = 0; i < _pendingFills.size(); ++i) {
        const PendingFill outer = _pendingFills[i];
        const SDL_Rect& o = outer.rect;
        if (!contains(o, rect)) continue;
        const SDL_Rect strips[4] = {{o.x, o.y, o.w, rect.y - o.y},
                                    {o.x, rect.y + rect.h, o.w, o.y + o.h - rect.y - rect.h},
                                    {o.x, rect.y, rect.x - o.x, rect.h},
                                    {rect.x + rect.w, rect.y, o.x + o.w - rect.x - rect.w, rect.h}};
        _pendingFills.erase(_pendingFills.begin() + static_cast<std::ptrdiff_t>(i));
        auto at = _pendingFills.begin() + static_cast<std::ptrdiff_t>(i);
        for (const SDL_Rect& strip : strips)
            if (strip.w > 0 && strip.h > 0) at = _pendingFills.insert(at, {strip, outer.color}) + 1;
        break;
    }
    _pendingFills.push_back({rect, color});
}

void Renderer::drawPendingFills() {
    if (_pendingFills.empty()) return;
    setDrawBlendMode(SDL_BLENDMODE_NONE);
    for (const PendingFill& fill : _pendingFills) {
        setDrawColor(fill.color);
        SDL_RenderFillRect(_sdl, &fill.rect);
    }
    _pendingFills.clear();
}

void Renderer::setDrawColor(SDL_Color color) {
    if (_drawColorKnown && color.r == _drawColor.r && color.g == _drawColor.g && color.b == _drawColor.b &&
        color.a == _drawColor.a)
        return;
    SDL_SetRenderDrawColor(_sdl, color.r, color.g, color.b, color.a);
    _drawColor = color;
    _drawColorKnown = true;
}

void Renderer::setDrawBlendMode(SDL_BlendMode mode) {
    if (_drawBlendKnown && mode == _drawBlend) return;
    SDL_SetRenderDrawBlendMode(_sdl, mode);
    _drawBlend = mode;
    _drawBlendKnown = true;
}

void Renderer::endFrame() { flush(); }

void Renderer::noteBatchOf(SDL_Texture* texture) {
    if (texture == _batchTexture && _batchOpen) return;
    flushGeometry();  // waiting fills go out with the next draw that needs them out
    _batchTexture = texture;
    _batchOpen = true;
    ++_batches;
}

void Renderer::appendQuad(Texture2D* owner, SDL_Texture* texture, const Vec2 corners[4], const SDL_FPoint uv[4],
                          SDL_Color color) {
    if (!_sdl) return;
    noteBatchOf(texture);
    SDL_FPoint screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = toScreen(corners[i]);
    // SDL's software renderer rasterises geometry per pixel and misreads texture coordinates of
    // quarter-turned rectangles (it mirrors them). Its copies are far faster and exact, so there
    // every rectangle (upright, turned, or a solid fill that is upright) is drawn as a copy;
    // geometry batches serve the GPU renderers.
    if (_software && (texture ? isRectangle(screen) : isAxisAligned(screen))) {
        copyRectangle(owner, texture, screen, uv, color);
        return;
    }
    drawPendingFills();
    int base = static_cast<int>(_vertices.size());
    for (int i = 0; i < 4; ++i) _vertices.push_back({screen[i], color, uv[i]});
    ++_quads;
    // Corners are bottom-left, bottom-right, top-right, top-left.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int index : order) _indices.push_back(base + index);
}

SDL_Rect Renderer::pixelRect(SDL_FPoint corner, SDL_FPoint opposite) {
    // Rounding each edge (not the origin and the size) keeps neighbouring quads seamless and the
    // last pixel row and column of the output covered.
    int left = roundToPixel(std::min(corner.x, opposite.x));
    int right = roundToPixel(std::max(corner.x, opposite.x));
    int top = roundToPixel(std::min(corner.y, opposite.y));
    int bottom = roundToPixel(std::max(corner.y, opposite.y));
    return {left, top, right - left, bottom - top};
}

bool Renderer::isRectangle(const SDL_FPoint screen[4]) {
    float ax = screen[1].x - screen[0].x, ay = screen[1].y - screen[0].y;
    float bx = screen[3].x - screen[0].x, by = screen[3].y - screen[0].y;
    float dot = ax * bx + ay * by;
    return std::fabs(dot) <= 1e-3f * (std::fabs(ax) + std::fabs(ay)) * (std::fabs(bx) + std::fabs(by));
}

bool Renderer::isAxisAligned(const SDL_FPoint screen[4]) {
    bool upright = screen[0].y == screen[1].y && screen[0].x == screen[3].x;
    bool turned = screen[0].x == screen[1].x && screen[0].y == screen[3].y;
    return upright || turned;
}

void Renderer::copyRectangle(Texture2D* owner, SDL_Texture* texture, const SDL_FPoint screen[4],
                             const SDL_FPoint uv[4], SDL_Color color) {
    // Geometry queued before this quad must reach the screen first.
    flushGeometry();
    if (!texture && color.a == 255) {
        queueOpaqueFill(pixelRect(screen[0], screen[2]), color);
        ++_quads;
        return;
    }
    drawPendingFills();
    // Most quads are upright pictures: copy them without working out a turn.
    bool upright = screen[0].y == screen[1].y && screen[0].x == screen[3].x && screen[0].x < screen[1].x &&
                   screen[3].y < screen[0].y;
    if (texture && upright && uv[3].x < uv[2].x && uv[3].y < uv[0].y && uv[3].x == uv[0].x) {
        int width = 0, height = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
        SDL_Rect source{roundToPixel(uv[3].x * width), roundToPixel(uv[3].y * height),
                        roundToPixel((uv[2].x - uv[3].x) * width),
                        roundToPixel((uv[0].y - uv[3].y) * height)};
        SDL_Rect target = pixelRect(screen[0], screen[2]);
        if (SDL_Texture* modulated = owner->getModulatedTexture(_sdl, color, &source))
            SDL_RenderCopy(_sdl, modulated, &source, &target);
        ++_quads;
        return;
    }
    if (!texture) {
        SDL_Rect rect = pixelRect(screen[0], screen[2]);
        setDrawBlendMode(SDL_BLENDMODE_BLEND);
        setDrawColor(color);
        SDL_RenderFillRect(_sdl, &rect);
        ++_quads;
        return;
    }
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    // Find the corners that carry the source's top-left, top-right and bottom-left texels.
    float uMin = uv[0].x, uMax = uv[0].x, vMin = uv[0].y, vMax = uv[0].y;
    for (int i = 1; i < 4; ++i) {
        uMin = std::min(uMin, uv[i].x);
        uMax = std::max(uMax, uv[i].x);
        vMin = std::min(vMin, uv[i].y);
        vMax = std::max(vMax, uv[i].y);
    }
    auto cornerWith = [&](float u, float v) {
        for (int i = 0; i < 4; ++i)
            if (uv[i].x == u && uv[i].y == v) return screen[i];
        return screen[0];
    };
    SDL_FPoint topLeft = cornerWith(uMin, vMin), topRight = cornerWith(uMax, vMin), bottomLeft = cornerWith(uMin, vMax);
    float ax = topRight.x - topLeft.x, ay = topRight.y - topLeft.y;      // the source's x axis on screen
    float bx = bottomLeft.x - topLeft.x, by = bottomLeft.y - topLeft.y;  // the source's y axis on screen
    float dstWidth = std::sqrt(ax * ax + ay * ay), dstHeight = std::sqrt(bx * bx + by * by);
    float centreX = (screen[0].x + screen[2].x) / 2, centreY = (screen[0].y + screen[2].y) / 2;
    // Screen y runs down, so a positive cross product is a plain (clockwise) turn; otherwise mirrored.
    bool mirrored = ax * by - ay * bx < 0;
    SDL_Rect source{roundToPixel(uMin * width), roundToPixel(vMin * height),
                    roundToPixel((uMax - uMin) * width), roundToPixel((vMax - vMin) * height)};
    // A quarter turn or mirror at the picture's own size (the usual case) is a plain copy of the
    // part turned once and kept.
    if (SDL_Texture* turned = turnedCopy(owner, source, ax, ay, bx, by, color)) {
        SDL_Rect whole{0, 0, 0, 0}, pixels = pixelRect(screen[0], screen[2]);
        SDL_QueryTexture(turned, nullptr, nullptr, &whole.w, &whole.h);
        SDL_RenderCopy(_sdl, turned, &whole, &pixels);
        ++_quads;
        return;
    }
    double angle = std::atan2(ay, ax) * 180.0 / M_PI;
    SDL_FRect target{centreX - dstWidth / 2, centreY - dstHeight / 2, dstWidth, dstHeight};
    texture = owner->getModulatedTexture(_sdl, color);
    if (!texture) return;
    if (angle == 0.0 && !mirrored) {
        SDL_Rect pixels = pixelRect(screen[0], screen[2]);
        SDL_RenderCopy(_sdl, texture, &source, &pixels);
    } else {
        SDL_RenderCopyExF(_sdl, texture, &source, &target, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
    ++_quads;
}

SDL_Texture* Renderer::turnedCopy(Texture2D* owner, const SDL_Rect& source, float ax, float ay, float bx, float by,
                                  SDL_Color color) {
    // Each of the source's axes must be one screen pixel per texel, straight along a screen axis.
    auto step = [](float x, float y, int length, SDL_Point& unit) {
        constexpr float kSlack = 1e-3f;
        if (length <= 0) return false;
        float along = std::fabs(x) > std::fabs(y) ? x : y, across = std::fabs(x) > std::fabs(y) ? y : x;
        if (std::fabs(across) > kSlack || std::fabs(std::fabs(along) - static_cast<float>(length)) > kSlack) return false;
        int sign = along > 0 ? 1 : -1;
        unit = std::fabs(x) > std::fabs(y) ? SDL_Point{sign, 0} : SDL_Point{0, sign};
        return true;
    };
    SDL_Point xAxis, yAxis;
    if (!step(ax, ay, source.w, xAxis) || !step(bx, by, source.h, yAxis)) return nullptr;
    if (xAxis.x == 1 && yAxis.y == 1) return nullptr;  // upright: the texture itself serves
    return owner->getTurnedTexture(_sdl, source, xAxis, yAxis, color);
}

void Renderer::drawTexturedQuad(Texture2D* texture, const Rect& textureRect, bool rotated,
                                const AffineTransform& transform, const Rect& local, const Color4B& color, bool flipX,
                                bool flipY) {
    if (!texture || color.a == 0) return;
    UprightCopy copy;
    if (!rotated && !flipX && !flipY && uprightCopyOf(texture, textureRect, transform, local, copy)) {
        drawUprightCopy(copy, color);
        return;
    }
    SDL_Texture* sdlTexture = texture->getSdlTexture(_sdl);
    if (!sdlTexture) return;
    Vec2 corners[4] = {transform.apply({local.getMinX(), local.getMinY()}),
                       transform.apply({local.getMaxX(), local.getMinY()}),
                       transform.apply({local.getMaxX(), local.getMaxY()}),
                       transform.apply({local.getMinX(), local.getMaxY()})};
    float tw = static_cast<float>(texture->getPixelsWide());
    float th = static_cast<float>(texture->getPixelsHigh());
    float u0 = textureRect.getMinX() / tw, u1 = textureRect.getMaxX() / tw;
    float v0 = textureRect.getMinY() / th, v1 = textureRect.getMaxY() / th;
    // Texture rows run top-down; texture coordinates of the bottom-left, bottom-right,
    // top-right and top-left corners of the upright picture.
    SDL_FPoint uv[4];
    if (!rotated) {
        uv[0] = {u0, v1};
        uv[1] = {u1, v1};
        uv[2] = {u1, v0};
        uv[3] = {u0, v0};
    } else {
        // Stored turned 90° clockwise in the sheet: the picture's bottom-left is the stored top-left.
        uv[0] = {u0, v0};
        uv[1] = {u0, v1};
        uv[2] = {u1, v1};
        uv[3] = {u1, v0};
    }
    if (flipX) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    if (flipY) {
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
    appendQuad(texture, sdlTexture, corners, uv, {color.r, color.g, color.b, color.a});
}

bool Renderer::uprightCopyOf(Texture2D* texture, const Rect& textureRect, const AffineTransform& transform,
                             const Rect& local, UprightCopy& copy) const {
    if (!_software || transform.b != 0 || transform.c != 0) return false;
    // The corners the general path works out, by the same arithmetic, so that the pixels match.
    const SDL_FPoint bottomLeft = toScreen(transform.apply({local.getMinX(), local.getMinY()}));
    const SDL_FPoint topRight = toScreen(transform.apply({local.getMaxX(), local.getMaxY()}));
    if (!(bottomLeft.x < topRight.x && topRight.y < bottomLeft.y)) return false;  // mirrored or empty
    copy.texture = texture;
    copy.target = pixelRect(bottomLeft, topRight);
    copy.source = pixelsOf(textureRect);
    return true;
}

void Renderer::drawUprightCopy(const UprightCopy& copy, const Color4B& color) {
    if (!copy.texture || color.a == 0) return;
    SDL_Texture* sdlTexture = copy.texture->getSdlTexture(_sdl);
    if (!sdlTexture) return;
    noteBatchOf(sdlTexture);
    flushGeometry();
    drawPendingFills();
    if (SDL_Texture* modulated = copy.texture->getModulatedTexture(_sdl, {color.r, color.g, color.b, color.a}, &copy.source))
        SDL_RenderCopy(_sdl, modulated, &copy.source, &copy.target);
    ++_quads;
}

void Renderer::drawSolidQuad(const AffineTransform& transform, const Rect& local, const Color4B& color) {
    if (color.a == 0) return;
    Vec2 corners[4] = {transform.apply({local.getMinX(), local.getMinY()}),
                       transform.apply({local.getMaxX(), local.getMinY()}),
                       transform.apply({local.getMaxX(), local.getMaxY()}),
                       transform.apply({local.getMinX(), local.getMaxY()})};
    const SDL_FPoint uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    appendQuad(nullptr, nullptr, corners, uv, {color.r, color.g, color.b, color.a});
}

void Renderer::prepareTexture(Texture2D* texture, const Color4B& color, const Rect* part) {
    if (!_sdl || !texture || color.a == 0) return;
    // The software renderer copies with a texture modulated in place (unblended for an opaque
    // part); geometry carries its colour in the vertices and draws the plain texture.
    if (_software) {
        const SDL_Rect source = part ? pixelsOf(*part) : SDL_Rect{};
        texture->getModulatedTexture(_sdl, {color.r, color.g, color.b, color.a}, part ? &source : nullptr);
    } else {
        texture->getSdlTexture(_sdl);
    }
}

void Renderer::flush() {
    if (_sdl) drawPendingFills();
    flushGeometry();
}

void Renderer::flushGeometry() {
    if (!_sdl || _indices.empty()) {
        _vertices.clear();
        _indices.clear();
        return;
    }
    // Vertex colours carry the modulation; the plain texture never has any of its own.
    if (!_batchTexture) setDrawBlendMode(SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(_sdl, _batchTexture, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
    _vertices.clear();
    _indices.clear();
}

void Renderer::pushClip(const Rect& designRect) {
    flush();
    _batchOpen = false;
    SDL_FPoint topLeft = toScreen({designRect.getMinX(), designRect.getMaxY()});
    SDL_FPoint bottomRight = toScreen({designRect.getMaxX(), designRect.getMinY()});
    SDL_Rect rect{static_cast<int>(std::floor(topLeft.x)), static_cast<int>(std::floor(topLeft.y)), 0, 0};
    rect.w = static_cast<int>(std::ceil(bottomRight.x)) - rect.x;
    rect.h = static_cast<int>(std::ceil(bottomRight.y)) - rect.y;
    if (!_clipStack.empty()) {
        SDL_Rect clipped;
        if (!SDL_IntersectRect(&rect, &_clipStack.back(), &clipped)) clipped = {rect.x, rect.y, 0, 0};
        rect = clipped;
    }
    _clipStack.push_back(rect);
    applyClip();
}

void Renderer::popClip() {
    flush();
    _batchOpen = false;
    if (!_clipStack.empty()) _clipStack.pop_back();
    applyClip();
}

void Renderer::applyClip() {
    if (!_sdl) return;
    if (_clipStack.empty()) {
        SDL_RenderSetClipRect(_sdl, nullptr);
    } else {
        SDL_RenderSetClipRect(_sdl, &_clipStack.back());
    }
}

}  // namespace engine
