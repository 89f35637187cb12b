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
    _texture = SDL_CreateTextureFromSurface(renderer, _surface);
    _textureOwner = renderer;
    _modulation = {255, 255, 255, 255};
    if (!_texture) {
        ENGINE_LOG_ERROR("Texture: cannot upload '%s': %s", _name.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    // Pixel art: nearest-neighbour keeps the pixels crisp when stretched.
    SDL_SetTextureScaleMode(_texture, SDL_ScaleModeNearest);
    return _texture;
}

void Texture2D::releaseSdlTextures() {
    for (TurnedPart& part : _turnedParts)
        if (part.texture) SDL_DestroyTexture(part.texture);
    _turnedParts.clear();
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = nullptr;
    _textureOwner = nullptr;
}

SDL_Texture* Texture2D::getTurnedTexture(SDL_Renderer* renderer, const SDL_Rect& source, SDL_Point xAxis,
                                         SDL_Point yAxis, SDL_Color modulation) {
    if (!getSdlTexture(renderer)) return nullptr;
    auto same = [](SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; };
    TurnedPart* found = nullptr;
    for (TurnedPart& part : _turnedParts) {
        if (SDL_RectEquals(&part.source, &source) && same(part.xAxis, xAxis) && same(part.yAxis, yAxis)) {
            found = &part;
            break;
        }
    }
    if (!found) {
        _turnedParts.push_back({source, xAxis, yAxis, makeTurnedPart(renderer, source, xAxis, yAxis), {255, 255, 255, 255}});
        found = &_turnedParts.back();
    }
    if (!found->texture) return nullptr;
    SDL_Color& now = found->modulation;
    if (modulation.r != now.r || modulation.g != now.g || modulation.b != now.b)
        SDL_SetTextureColorMod(found->texture, modulation.r, modulation.g, modulation.b);
    if (modulation.a != now.a) SDL_SetTextureAlphaMod(found->texture, modulation.a);
    now = modulation;
    return found->texture;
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
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, turned);
    SDL_FreeSurface(turned);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

void Texture2D::applyModulation(SDL_Color color) {
    if (!_texture) return;
    if (color.r != _modulation.r || color.g != _modulation.g || color.b != _modulation.b)
        SDL_SetTextureColorMod(_texture, color.r, color.g, color.b);
    if (color.a != _modulation.a) SDL_SetTextureAlphaMod(_texture, color.a);
    _modulation = color;
}

}  // namespace engine
