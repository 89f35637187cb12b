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
    _texture = upload(renderer, _surface);
    if (!_texture) {
        ENGINE_LOG_ERROR("Texture: cannot upload '%s': %s", _name.c_str(), SDL_GetError());
        return nullptr;
    }
    _textureOwner = renderer;
    _modulated[0].texture = _texture;
    return _texture;
}

SDL_Texture* Texture2D::upload(SDL_Renderer* renderer, SDL_Surface* surface) const {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Pixel art: nearest-neighbour keeps the pixels crisp when stretched.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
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

SDL_Texture* Texture2D::getModulatedTexture(SDL_Renderer* renderer, SDL_Color modulation) {
    if (!getSdlTexture(renderer)) return nullptr;
    Upload& kind = _modulated[modulationKind(modulation)];
    if (!kind.texture && !(kind.texture = upload(renderer, _surface))) return nullptr;
    return modulate(kind, modulation);
}

void Texture2D::updateTextures(const SDL_Rect& area) {
    SDL_Rect whole{0, 0, _width, _height}, inside;
    if (!SDL_IntersectRect(&area, &whole, &inside)) return;
    const auto* pixels = static_cast<const Uint8*>(_surface->pixels) + inside.y * _surface->pitch + inside.x * 4;
    for (Upload& kind : _modulated)  // [0] is _texture
        if (kind.texture) SDL_UpdateTexture(kind.texture, &inside, pixels, _surface->pitch);
    releaseTurnedParts();
}

void Texture2D::replaceSurface(SDL_Surface* surface) {
    if (!surface) return;
    releaseSdlTextures();
    SDL_FreeSurface(_surface);
    _surface = surface;
    _width = surface->w;
    _height = surface->h;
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
