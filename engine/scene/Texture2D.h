// A picture in memory, drawable by any renderer: the decoded pixels are kept, and the SDL texture
// is made on first use by a renderer (so images load before, or without, a window).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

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

    /// The texture for `renderer` with colour and alpha modulation `modulation`, for copies.
    /// SDL's software renderer rebuilds its blitter, allocating, whenever a texture turns from
    /// plain to modulated or back, so each kind (colour modulated or not, alpha modulated or not)
    /// has an SDL texture of its own, made on first use; only the values change on each.
    /// `copiedPart` (texture pixels): the part that will be copied. Drawn unfaded, an opaque part
    /// gets a texture that copies it without blending, which SDL's software renderer does several
    /// times faster, to the same pixels. A wholly opaque picture's own textures do so already;
    /// another picture gets a second, unblended texture only for parts of kLeastUnblendedPixels or
    /// more, as blending smaller ones costs little.
    SDL_Texture* getModulatedTexture(SDL_Renderer* renderer, SDL_Color modulation, const SDL_Rect* copiedPart = nullptr);

    /// Whether every pixel of `part` (texture pixels, inside the picture) is fully opaque. Worked
    /// out once per part and kept (up to kMostOpaqueParts parts; beyond, parts count as not opaque).
    bool isOpaque(const SDL_Rect& part);
    /// Whether no pixel of the picture is transparent (a JPEG, say).
    bool isWhollyOpaque() const { return _whollyOpaque; }

    /// The part `source` (texture pixels) of this picture turned so that its x and y axes run along
    /// `xAxis` and `yAxis` on screen (unit steps, screen y down), modulated by `modulation`. Made on
    /// first use and kept with this texture's SDL texture: SDL's software renderer turns a picture
    /// with a few allocations per copy, and misplaces exact quarter turns by a pixel.
    SDL_Texture* getTurnedTexture(SDL_Renderer* renderer, const SDL_Rect& source, SDL_Point xAxis, SDL_Point yAxis,
                                  SDL_Color modulation);

    /// Makes the three quarter turns of the part `source` (unmodulated) now, as a sprite turned by
    /// 90, 180 or 270 degrees draws them, so that the first such draw makes nothing.
    void prepareQuarterTurns(SDL_Renderer* renderer, const SDL_Rect& source);

    /// Copies `area` (texture pixels) of the picture, changed in place through getSurface(), into
    /// every texture made from it; turned parts are made again on their next use.
    void updateTextures(const SDL_Rect& area);
    /// Puts `surface` (RGBA32, owned from now on) in place of the picture, whose size it may
    /// change; the textures made from the old picture are destroyed and made again on demand.
    void replaceSurface(SDL_Surface* surface);

    /// Destroys every texture made for `renderer`; a host calls it before destroying its renderer.
    static void releaseTexturesOf(SDL_Renderer* renderer);

    bool init(SDL_Surface* surface, const std::string& name);

private:
    struct Upload {
        SDL_Texture* texture = nullptr;
        SDL_Color modulation{255, 255, 255, 255};  // what the texture has now; SDL makes them plain
    };
    struct TurnedPart {
        SDL_Rect source;
        SDL_Point xAxis, yAxis;
        int kind;
        Upload upload;
    };
    // Colour modulated or not, alpha modulated or not; and the two unfaded kinds unblended.
    static constexpr int kModulationKinds = 6;
    static constexpr int kUnblended = 4;
    static int modulationKind(SDL_Color modulation);
    struct OpaquePart {
        uint64_t key;
        bool opaque;
        bool operator<(uint64_t other) const { return key < other; }
    };
    static constexpr size_t kMostOpaqueParts = 4096;
    static constexpr int kLeastUnblendedPixels = 16 * 16;  // a tile
    static constexpr uint64_t kNoPart = ~uint64_t{0};  // no part has this key (its sizes are 16 bits)
    static SDL_Texture* modulate(Upload& upload, SDL_Color modulation);
    static SDL_Texture* upload(SDL_Renderer* renderer, SDL_Surface* surface, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // How the texture of modulation kind `kind` made for `renderer` blends.
    SDL_BlendMode blendModeOf(int kind, SDL_Renderer* renderer) const;
    static bool hasTransparentPixel(const SDL_Surface* picture, const SDL_Rect& area);
    static bool writePixels(SDL_Texture* texture, const SDL_Rect& area, const SDL_Surface* picture);

    Texture2D() = default;
    SDL_Texture* makeTurnedPart(SDL_Renderer* renderer, const SDL_Rect& source, SDL_Point xAxis, SDL_Point yAxis) const;
    void releaseSdlTextures();
    void releaseTurnedParts();
    void forgetOpaqueParts();
    template <typename T, typename... Args>
    friend T* createWithInit(Args&&... args);

    SDL_Surface* _surface = nullptr;
    SDL_Texture* _texture = nullptr;
    SDL_Renderer* _textureOwner = nullptr;
    Upload _modulated[kModulationKinds];   // [0] is _texture itself, the others made for _textureOwner
    std::vector<TurnedPart> _turnedParts;  // made for _textureOwner
    std::vector<OpaquePart> _opaqueParts;  // sorted by key
    OpaquePart _lastPart{kNoPart, false};  // the one asked for last
    int _width = 0;
    int _height = 0;
    bool _whollyOpaque = false;
    std::string _name;
};

}  // namespace engine
