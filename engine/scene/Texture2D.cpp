#include "engine/scene/Texture2D.h"

#include <algorithm>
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
        if (texture->_texture && texture->_textureOwner == renderer) {
            SDL_DestroyTexture(texture->_texture);
            texture->_texture = nullptr;
            texture->_textureOwner = nullptr;
        }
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
    if (_texture) SDL_DestroyTexture(_texture);
    if (_surface) SDL_FreeSurface(_surface);
}

SDL_Texture* Texture2D::getSdlTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    if (_texture && _textureOwner == renderer) return _texture;
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = SDL_CreateTextureFromSurface(renderer, _surface);
    _textureOwner = renderer;
    if (!_texture) {
        ENGINE_LOG_ERROR("Texture: cannot upload '%s': %s", _name.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    // Pixel art: nearest-neighbour keeps the pixels crisp when stretched.
    SDL_SetTextureScaleMode(_texture, SDL_ScaleModeNearest);
    return _texture;
}

}  // namespace engine
