// What drives the frame loop and owns the surface the game is drawn on. A host calls
// `runFrame()` once per frame; the engine never loops on its own (the browser build needs that).
#pragma once

#include <SDL.h>

namespace engine {

class RenderHost {
public:
    virtual ~RenderHost() = default;

    virtual SDL_Renderer* getSdlRenderer() const = 0;
    virtual int getOutputWidth() const = 0;
    virtual int getOutputHeight() const = 0;

    /// Runs one director frame and shows it.
    void runFrame();

protected:
    /// Points the director's renderer and view at this host's output.
    void attachToDirector();
    virtual void present() {}
};

}  // namespace engine
