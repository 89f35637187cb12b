#include "engine/scene/Texture2D.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Every live texture, so that a renderer going away can take its SDL textures with it.
// Never destroyed: textures released by other static objects at exit still find it.
std::vector<Texture2D*>& liveTextures() {
    static auto* textures = new std::vector<Texture2D*>();
    return *textures;
}
}  // namespace

void Texture2D::releaseTexturesOf(SDL_Renderer* renderer) {
    for (Texture2D* texture : liveTextures()) {
        if (texture->_texture && texture->_textureOwner == renderer) texture->releaseSdlTextures();
    }
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return nullptr;
    return createWithInit<Texture2D>(surface, name);
}

bool Texture2D::init(SDL_Surface* surface, const std::string& name) {
    _name = name;
    _surface = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!_surface) {
        ENGINE_LOG_ERROR("Texture: cannot convert image '%s': %s", name.c_str(), SDL_GetError());
        return false;
    }
    _width = _surface->w;
    _height = _surface->h;
    _whollyOpaque = !hasTransparentPixel(_surface, {0, 0, _width, _height});
    liveTextures().push_back(this);
    return true;
}

Texture2D::~Texture2D() {
    auto& textures = liveTextures();
    textures.erase(std::remove(textures.begin(), textures.end(), this), textures.end());
    releaseSdlTextures();
    if (_surface) SDL_FreeSurface(_surface);
}

SDL_Texture* Texture2D::getSdlTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (_texture && _textureOwner == renderer) return _texture;
    releaseSdlTextures();
    _texture = upload(renderer, _surface, blendModeOf(0, renderer));
    if (!_texture) {
        ENGINE_LOG_ERROR("Texture: cannot upload '%s': %s", _name.c_str(), SDL_GetError());
        return nullptr;
    }
    _textureOwner = renderer;
    _modulated[0].texture = _texture;
    return _texture;
}

namespace {
// SDL's software renderer blends on its fast paths only pictures in the channel order of its
// outputs (ARGB): RGBA ones take a generic per-pixel path, twice as slow when alpha modulated. The
// pictures stay RGBA in memory and are converted on their way into the texture. GPU renderers take
// RGBA as it is.
bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Uint32 textureFormatFor(SDL_Renderer* renderer) {
    return isSoftware(renderer) ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
}
}  // namespace

SDL_Texture* Texture2D::upload(SDL_Renderer* renderer, SDL_Surface* surface, SDL_BlendMode blend) {
    const Uint32 format = textureFormatFor(renderer);
    // Textures in another order than the picture's are streaming, to be written through a lock.
    const int access = format == surface->format->format ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_STREAMING;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, surface->w, surface->h);
    if (!texture) return nullptr;
    if (!writePixels(texture, {0, 0, surface->w, surface->h}, surface)) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, blend);
    // Pixel art: nearest-neighbour keeps the pixels crisp when stretched.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

bool Texture2D::writePixels(SDL_Texture* texture, const SDL_Rect& area, const SDL_Surface* picture) {
    Uint32 format = 0;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return false;
    const Uint32 pictureFormat = picture->format->format;
    const auto* pixels = static_cast<const Uint8*>(picture->pixels) + area.y * picture->pitch +
                         area.x * picture->format->BytesPerPixel;
    if (format == pictureFormat) return SDL_UpdateTexture(texture, &area, pixels, picture->pitch) == 0;
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &area, &target, &pitch) != 0) return false;
    const int converted = SDL_ConvertPixels(area.w, area.h, pictureFormat, pixels, picture->pitch, format, target, pitch);
    SDL_UnlockTexture(texture);
    return converted == 0;
}

int Texture2D::modulationKind(SDL_Color modulation) {
    bool coloured = modulation.r != 255 || modulation.g != 255 || modulation.b != 255;
    return (coloured ? 1 : 0) | (modulation.a != 255 ? 2 : 0);
}

SDL_Texture* Texture2D::modulate(Upload& upload, SDL_Color modulation) {
    SDL_Color& now = upload.modulation;
    if (modulation.r != now.r || modulation.g != now.g || modulation.b != now.b)
        SDL_SetTextureColorMod(upload.texture, modulation.r, modulation.g, modulation.b);
    if (modulation.a != now.a) SDL_SetTextureAlphaMod(upload.texture, modulation.a);
    now = modulation;
    return upload.texture;
}

SDL_BlendMode Texture2D::blendModeOf(int kind, SDL_Renderer* renderer) const {
    if (kind & kUnblended) return SDL_BLENDMODE_NONE;
    // Software renderer only: GPU renderers draw faded quads with the plain texture too, through
    // the vertices' alpha, which only blending applies.
    const bool unfaded = (kind & 2) == 0;
    return unfaded && _whollyOpaque && isSoftware(renderer) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

SDL_Texture* Texture2D::getModulatedTexture(SDL_Renderer* renderer, SDL_Color modulation, const SDL_Rect* copiedPart) {
    if (!getSdlTexture(renderer)) return nullptr;
    int index = modulationKind(modulation);
    if (copiedPart && modulation.a == 255 && !_whollyOpaque && copiedPart->w * copiedPart->h >= kLeastUnblendedPixels &&
        isOpaque(*copiedPart))
        index |= kUnblended;
    Upload& kind = _modulated[index];
    if (!kind.texture && !(kind.texture = upload(renderer, _surface, blendModeOf(index, renderer)))) return nullptr;
    return modulate(kind, modulation);
}

bool Texture2D::hasTransparentPixel(const SDL_Surface* picture, const SDL_Rect& area) {
    const Uint32 alpha = picture->format->Amask;
    if (alpha == 0) return false;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const auto* row = static_cast<const Uint32*>(picture->pixels) + y * (picture->pitch / 4);
        for (int x = area.x; x < area.x + area.w; ++x)
            if ((row[x] & alpha) != alpha) return true;
    }
    return false;
}

bool Texture2D::isOpaque(const SDL_Rect& part) {
    const bool inside = part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 && part.w <= _width - part.x &&
                        part.h <= _height - part.y;
    if (!inside || _width > 0xffff || _height > 0xffff) return false;
    const uint64_t key = static_cast<uint64_t>(part.x) | static_cast<uint64_t>(part.y) << 16 |
                         static_cast<uint64_t>(part.w) << 32 | static_cast<uint64_t>(part.h) << 48;
    if (key == _lastPart.key) return _lastPart.opaque;  // tiles come in runs of one part
    auto at = std::lower_bound(_opaqueParts.begin(), _opaqueParts.end(), key);
    if (at != _opaqueParts.end() && at->key == key) {
        _lastPart = *at;
        return at->opaque;
    }
    if (_opaqueParts.size() >= kMostOpaqueParts) return false;
    const bool opaque = !hasTransparentPixel(_surface, part);
    // Sprite sheets and tilesets have tens to hundreds of parts: room for them all at once.
    if (_opaqueParts.empty()) {
        _opaqueParts.reserve(256);
        at = _opaqueParts.begin();
    }
    _opaqueParts.insert(at, {key, opaque});
    _lastPart = {key, opaque};
    return opaque;
}

void Texture2D::updateTextures(const SDL_Rect& area) {
    SDL_Rect whole{0, 0, _width, _height}, inside;
    if (!SDL_IntersectRect(&area, &whole, &inside)) return;
    forgetOpaqueParts();
    if (_whollyOpaque && hasTransparentPixel(_surface, inside)) {
        // Its textures copy unblended: made again, blending, on their next use. (A picture that
        // turns wholly opaque is still treated as not: always right, if slower.)
        _whollyOpaque = false;
        releaseSdlTextures();
        return;
    }
    for (Upload& kind : _modulated)  // [0] is _texture
        if (kind.texture) writePixels(kind.texture, inside, _surface);
    releaseTurnedParts();
}

void Texture2D::replaceSurface(SDL_Surface* surface) {
    if (!surface) return;
    releaseSdlTextures();
    SDL_FreeSurface(_surface);
    _surface = surface;
    _width = surface->w;
    _height = surface->h;
    _whollyOpaque = !hasTransparentPixel(surface, {0, 0, _width, _height});
    forgetOpaqueParts();
}

void Texture2D::forgetOpaqueParts() {
    _opaqueParts.clear();
    _lastPart = {kNoPart, false};
}

void Texture2D::releaseTurnedParts() {
    for (TurnedPart& part : _turnedParts)
        if (part.upload.texture) SDL_DestroyTexture(part.upload.texture);
    _turnedParts.clear();
}

void Texture2D::releaseSdlTextures() {
    releaseTurnedParts();
    for (Upload& kind : _modulated)  // [0] is _texture
        if (kind.texture) SDL_DestroyTexture(kind.texture);
    for (Upload& kind : _modulated) kind = {};
    _texture = nullptr;
    _textureOwner = nullptr;
}

SDL_Texture* Texture2D::getTurnedTexture(SDL_Renderer* renderer, const SDL_Rect& source, SDL_Point xAxis,
                                         SDL_Point yAxis, SDL_Color modulation) {
    if (!getSdlTexture(renderer)) return nullptr;
    auto same = [](SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; };
    int kind = modulationKind(modulation);
    for (TurnedPart& part : _turnedParts) {
        if (part.kind == kind && SDL_RectEquals(&part.source, &source) && same(part.xAxis, xAxis) &&
            same(part.yAxis, yAxis))
            return part.upload.texture ? modulate(part.upload, modulation) : nullptr;
    }
    _turnedParts.push_back({source, xAxis, yAxis, kind, {makeTurnedPart(renderer, source, xAxis, yAxis), {}}});
    Upload& made = _turnedParts.back().upload;
    return made.texture ? modulate(made, modulation) : nullptr;
}

void Texture2D::prepareQuarterTurns(SDL_Renderer* renderer, const SDL_Rect& source) {
    // The source's x and y axes on screen (y down) after a clockwise turn of 90, 180 and 270 degrees.
    static constexpr SDL_Point kTurns[3][2] = {{{0, 1}, {-1, 0}}, {{-1, 0}, {0, -1}}, {{0, -1}, {1, 0}}};
    for (const auto& axes : kTurns) getTurnedTexture(renderer, source, axes[0], axes[1], SDL_Color{255, 255, 255, 255});
}

SDL_Texture* Texture2D::makeTurnedPart(SDL_Renderer* renderer, const SDL_Rect& source, SDL_Point xAxis,
                                       SDL_Point yAxis) const {
    SDL_Rect whole{0, 0, _width, _height}, inside;
    bool unit = std::abs(xAxis.x) + std::abs(xAxis.y) == 1 && std::abs(yAxis.x) + std::abs(yAxis.y) == 1 &&
                xAxis.x * yAxis.x + xAxis.y * yAxis.y == 0;
    if (!unit || !SDL_IntersectRect(&source, &whole, &inside) || !SDL_RectEquals(&inside, &source)) {
        ENGINE_LOG_ERROR("Texture: cannot turn a part of '%s'", _name.c_str());
        return nullptr;
    }
    bool across = xAxis.x == 0;  // the source's rows run down or up the screen
    int width = across ? source.h : source.w, height = across ? source.w : source.h;
    SDL_Surface* turned = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!turned) return nullptr;
    // The source's top-left corner lands on the corner of the turned picture its axes point away from.
    int originX = (xAxis.x < 0 || yAxis.x < 0) ? width : 0;
    int originY = (xAxis.y < 0 || yAxis.y < 0) ? height : 0;
    for (int sy = 0; sy < source.h; ++sy) {
        const auto* row = static_cast<const Uint32*>(_surface->pixels) + (source.y + sy) * (_surface->pitch / 4);
        for (int sx = 0; sx < source.w; ++sx) {
            // Pixel centres: (sx + 0.5, sy + 0.5) along the axes, floored.
            int dx = originX + xAxis.x * sx + yAxis.x * sy + (xAxis.x + yAxis.x < 0 ? -1 : 0);
            int dy = originY + xAxis.y * sx + yAxis.y * sy + (xAxis.y + yAxis.y < 0 ? -1 : 0);
            static_cast<Uint32*>(turned->pixels)[dy * (turned->pitch / 4) + dx] = row[source.x + sx];
        }
    }
    SDL_Texture* texture = upload(renderer, turned);
    SDL_FreeSurface(turned);
    return texture;
}

}  // namespace engine
