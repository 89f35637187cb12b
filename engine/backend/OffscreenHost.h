// A host with no window: draws with SDL's software renderer into a plain surface, at the fixed
// frame interval, as fast as the CPU allows. Tests, screenshots and the headless demo use it.
#pragma once

#include <string>

#include "engine/backend/RenderHost.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class OffscreenHost : public RenderHost {
public:
    /// Output size in pixels; the design area is stretched over it.
    OffscreenHost(int width = 800, int height = 480);
    ~OffscreenHost() override;
    OffscreenHost(const OffscreenHost&) = delete;
    OffscreenHost& operator=(const OffscreenHost&) = delete;

    bool isValid() const { return _renderer != nullptr; }
    SDL_Renderer* getSdlRenderer() const override { return _renderer; }
    int getOutputWidth() const override { return _width; }
    int getOutputHeight() const override { return _height; }

    void runFrames(int count);
    /// Writes the last drawn frame as PNG; false (logged) on failure.
    bool saveScreenshot(const std::string& path) const;
    /// The pixel at output coordinates (row 0 at the top) of the last drawn frame.
    Color4B readPixel(int x, int y) const;
    /// The pixel under a design point (origin bottom left).
    Color4B readDesignPixel(const Vec2& designPoint) const;
    SDL_Surface* getSurface() const { return _surface; }

private:
    int _width;
    int _height;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

}  // namespace engine
