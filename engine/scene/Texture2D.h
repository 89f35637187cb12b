// A picture in memory, drawable by any renderer: the decoded pixels are kept, and the SDL texture
// is made on first use by a renderer (so images load before, or without, a window).
#pragma once

#include <SDL.h>

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D : public Ref {
public:
    /// Takes ownership of `surface` (converted to RGBA). Returns nullptr for a null surface.
    static Texture2D* createWithSurface(SDL_Surface* surface, const std::string& name);
    ~Texture2D() override;

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }
    const std::string& getName() const { return _name; }
    /// The decoded pixels (RGBA32), for tests and pixel look-ups.
    SDL_Surface* getSurface() const { return _surface; }

    /// The texture for `renderer`, made (or remade for a new renderer) on demand; nullptr on failure.
    SDL_Texture* getSdlTexture(SDL_Renderer* renderer);

    /// Destroys every texture made for `renderer`; a host calls it before destroying its renderer.
    static void releaseTexturesOf(SDL_Renderer* renderer);

    bool init(SDL_Surface* surface, const std::string& name);

private:
    Texture2D() = default;
    template <typename T, typename... Args>
    friend T* createWithInit(Args&&... args);

    SDL_Surface* _surface = nullptr;
    SDL_Texture* _texture = nullptr;
    SDL_Renderer* _textureOwner = nullptr;
    int _width = 0;
    int _height = 0;
    std::string _name;
};

}  // namespace engine
