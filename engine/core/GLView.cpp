#include "engine/core/GLView.h"

namespace engine {

GLView* GLView::create(const std::string& viewName) { return createWithInit<GLView>(viewName); }

bool GLView::init(const std::string& viewName) {
    _viewName = viewName;
    return true;
}

void GLView::setFrameSize(float width, float height) { _frameSize = Size(width, height); }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) return;
    _designSize = Size(width, height);
    _policy = policy;
}

Vec2 GLView::convertPixelToDesign(float pixelX, float pixelY) const {
    float sx = _frameSize.width > 0 ? _designSize.width / _frameSize.width : 1.f;
    float sy = _frameSize.height > 0 ? _designSize.height / _frameSize.height : 1.f;
    return Vec2(pixelX * sx, _designSize.height - pixelY * sy);
}

GLContextAttrs& GLView::contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

}  // namespace engine
