/*
 * Connects a host's output to the director's renderer and runs single frames. Attaching passes on
 * the output size, so a host whose size changes has to attach again; a changed design size is
 * picked up before each frame.
 */
#include "engine/backend/RenderHost.h"

#include "engine/backend/Renderer.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace engine {

void RenderHost::attachToDirector() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        director->getRenderer()->setTarget(getSdlRenderer(), getOutputWidth(), getOutputHeight());
        return;
    }
    // Set before the viewport is read, since the view fits its viewport to the frame size.
    view->setFrameSize(static_cast<float>(getOutputWidth()), static_cast<float>(getOutputHeight()));
    // Letterboxed, the picture is drawn into the viewport; clearing still covers the bars.
    const Rect area = view->getViewportRect();
    SDL_Rect viewport{static_cast<int>(area.origin.x), static_cast<int>(area.origin.y),
                      static_cast<int>(area.size.width), static_cast<int>(area.size.height)};
    if (getSdlRenderer()) SDL_RenderSetViewport(getSdlRenderer(), view->isLetterboxed() ? &viewport : nullptr);
    // Scales come from the viewport's size; SDL adds its offset when drawing.
    director->getRenderer()->setTarget(getSdlRenderer(), viewport.w, viewport.h);
    director->getRenderer()->setDesignSize(view->getDesignResolutionSize());
}

void RenderHost::runFrame() {
    Director* director = Director::getInstance();
    // The launch code may have set the design size since we attached.
    if (GLView* view = director->getOpenGLView()) {
        // Compared first because setDesignSize() counts each call as a new mapping.
        if (director->getRenderer()->getDesignSize() != view->getDesignResolutionSize())
            director->getRenderer()->setDesignSize(view->getDesignResolutionSize());
    }
    director->mainLoop();
    // Checked after the loop, so a change made during the frame already counts.
    if (director->isAnimating() && director->isDrawingEnabled()) present();
}

}  // namespace engine
