// Draws textured and solid quads through an SDL_Renderer, in design points (origin bottom left).
// Quads are queued and sent as one SDL_RenderGeometry call per run of quads on the same texture,
// so sprites of one sheet drawn one after another cost one call. On SDL's software renderer
// rectangles are copied instead (faster there, and exact), and opaque fills wait until something
// else is drawn, so that what a later fill hides is never drawn.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class Texture2D;

class Renderer {
public:
    Renderer();

    /// Points the renderer at an SDL renderer and its output size in pixels (not owned).
    void setTarget(SDL_Renderer* sdlRenderer, int outputWidth, int outputHeight);
    SDL_Renderer* getSdlRenderer() const { return _sdl; }
    /// The design area is stretched over the whole output (each axis scaled independently).
    void setDesignSize(const Size& designSize);
    const Size& getDesignSize() const { return _designSize; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    void beginFrame(const Color4B& clearColor);
    void endFrame();

    /// `textureRect` in texture pixels; `local` the quad in the node's points; `transform` maps
    /// the node's points to design points. A rotated frame is stored turned 90° clockwise.
    void drawTexturedQuad(Texture2D* texture, const Rect& textureRect, bool rotated, const AffineTransform& transform,
                          const Rect& local, const Color4B& color, bool flipX = false, bool flipY = false);
    void drawSolidQuad(const AffineTransform& transform, const Rect& local, const Color4B& color);
    /// The software renderer's usual case: a part of a texture copied upright and unmirrored, in
    /// output pixels. A layer whose quads stay put keeps these and hands them back each frame.
    struct UprightCopy {
        Texture2D* texture = nullptr;
        SDL_Rect source{};  // texture pixels
        SDL_Rect target{};  // output pixels
    };
    /// The copy drawTexturedQuad makes of an unrotated, unflipped quad; false when it makes none
    /// (a GPU renderer, a turn or a mirror in `transform`).
    bool uprightCopyOf(Texture2D* texture, const Rect& textureRect, const AffineTransform& transform, const Rect& local,
                       UprightCopy& copy) const;
    /// Draws `copy` as drawTexturedQuad draws its quad with `color`.
    void drawUprightCopy(const UprightCopy& copy, const Color4B& color);
    /// Changes whenever design points start to map to other output pixels (a new target or
    /// design size), and so the copies worked out before no longer hold.
    unsigned getMapping() const { return _mapping; }

    /// Makes now the SDL textures that drawing `texture` upright with `color` would make; with
    /// `part` (texture pixels), those that drawing that part of it would make.
    void prepareTexture(Texture2D* texture, const Color4B& color, const Rect* part = nullptr);

    /// Restricts drawing to a rectangle in design points, intersected with any clip in force.
    void pushClip(const Rect& designRect);
    void popClip();

    void flush();

    /// Batches (runs of quads on one texture, one SDL call each on GPU renderers) and quads since
    /// beginFrame, for tests and benchmarks.
    int getBatchCount() const { return _batches; }
    int getQuadCount() const { return _quads; }

private:
    SDL_FPoint toScreen(const Vec2& designPoint) const;
    void applyClip();
    void appendQuad(Texture2D* owner, SDL_Texture* texture, const Vec2 corners[4], const SDL_FPoint uv[4],
                    SDL_Color color);
    void flushGeometry();
    // Counts a batch when the texture changes (or a flush point has passed).
    void noteBatchOf(SDL_Texture* texture);
    // Opaque fills wait (software renderer only) so that hidden parts are never drawn.
    void queueOpaqueFill(const SDL_Rect& rect, SDL_Color color);
    void drawPendingFills();
    // The SDL renderer's draw state, set only when it changes.
    void setDrawColor(SDL_Color color);
    void setDrawBlendMode(SDL_BlendMode mode);
    static bool isAxisAligned(const SDL_FPoint screen[4]);
    static bool isRectangle(const SDL_FPoint screen[4]);
    static SDL_Rect pixelRect(SDL_FPoint corner, SDL_FPoint opposite);
    void copyRectangle(Texture2D* owner, SDL_Texture* texture, const SDL_FPoint screen[4], const SDL_FPoint uv[4],
                       SDL_Color color);

    SDL_Texture* turnedCopy(Texture2D* owner, const SDL_Rect& source, float ax, float ay, float bx, float by,
                            SDL_Color color);

    SDL_Renderer* _sdl = nullptr;
    bool _software = false;
    int _outputWidth = 0;
    int _outputHeight = 0;
    Size _designSize{800, 480};
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    unsigned _mapping = 0;

    SDL_Texture* _batchTexture = nullptr;
    SDL_Color _drawColor{0, 0, 0, 0};
    SDL_BlendMode _drawBlend = SDL_BLENDMODE_NONE;
    bool _drawColorKnown = false;
    bool _drawBlendKnown = false;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<SDL_Rect> _clipStack;
    struct PendingFill {
        SDL_Rect rect;
        SDL_Color color;
    };
    static constexpr size_t kMostPendingFills = 32;
    std::vector<PendingFill> _pendingFills;  // unblended, in order, under the clip in force
    int _batches = 0;
    bool _batchOpen = false;  // false after a flush point that must start a new batch (a clip change)
    int _quads = 0;
};

}  // namespace engine
