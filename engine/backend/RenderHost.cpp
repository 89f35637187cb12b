#include "engine/backend/RenderHost.h"

#include "engine/backend/Renderer.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace engine {

void RenderHost::attachToDirector() {
    Director* director = Director::getInstance();
    director->getRenderer()->setTarget(getSdlRenderer(), getOutputWidth(), getOutputHeight());
    if (GLView* view = director->getOpenGLView()) {
        view->setFrameSize(static_cast<float>(getOutputWidth()), static_cast<float>(getOutputHeight()));
        director->getRenderer()->setDesignSize(view->getDesignResolutionSize());
    }
}

void RenderHost::runFrame() {
    Director* director = Director::getInstance();
    // The launch code may have set the design size since we attached.
    if (GLView* view = director->getOpenGLView()) {
        if (director->getRenderer()->getDesignSize() != view->getDesignResolutionSize())
            director->getRenderer()->setDesignSize(view->getDesignResolutionSize());
    }
    director->mainLoop();
    if (director->isAnimating() && director->isDrawingEnabled()) present();
}

}  // namespace engine
