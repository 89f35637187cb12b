/*
 * Relates a frame measured in output pixels to a design area measured in points. The viewport is
 * worked out from the sizes and the letterbox flag at each call, so the setters may come in any
 * order.
 */
#include "engine/core/GLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

GLView* GLView::create(const std::string& viewName) { return createWithInit<GLView>(viewName); }

bool GLView::init(const std::string& viewName) {
    _viewName = viewName;
    return true;
}

void GLView::setFrameSize(float width, float height) { _frameSize = Size(width, height); }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Sizes of zero or less leave the old size and policy in place: getViewportRect() divides by
    // both.
    if (width <= 0 || height <= 0) return;
    _designSize = Size(width, height);
    _policy = policy;
}

Rect GLView::getViewportRect() const {
    if (!_letterboxed || _frameSize.width <= 0 || _frameSize.height <= 0) return Rect(0, 0, _frameSize.width, _frameSize.height);
    // The smaller ratio lets both axes fit: a 1000x480 frame with an 800x480 design gives
    // min(1.25, 1) = 1, so bars of 100 pixels left and right.
    const float scale = std::min(_frameSize.width / _designSize.width, _frameSize.height / _designSize.height);
    // Whole pixels, so that the picture and the touch mapping agree to the pixel.
    const float width = std::round(_designSize.width * scale), height = std::round(_designSize.height * scale);
    return Rect(std::floor((_frameSize.width - width) / 2), std::floor((_frameSize.height - height) / 2), width, height);
}

Vec2 GLView::convertPixelToDesign(float pixelX, float pixelY) const {
    const Rect viewport = getViewportRect();
    float sx = viewport.size.width > 0 ? _designSize.width / viewport.size.width : 1.f;
    float sy = viewport.size.height > 0 ? _designSize.height / viewport.size.height : 1.f;
    // Pixel rows run down and design y runs up, so the viewport's top edge maps to the full design
    // height.
    return Vec2((pixelX - viewport.origin.x) * sx, _designSize.height - (pixelY - viewport.origin.y) * sy);
}

GLContextAttrs& GLView::contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

}  // namespace engine
