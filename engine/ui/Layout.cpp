#include "engine/ui/Layout.h"

#include "engine/backend/Renderer.h"

namespace engine::ui {

Layout* Layout::create() { return createWithInit<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!isVisible()) return;
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentOpacity);
        return;
    }
    // The clip is the axis-aligned bounds of the content rectangle in design points; a rotated
    // layout clips to its bounding box.
    AffineTransform toDesign = parentTransform.after(getNodeToParentTransform());
    renderer.pushClip(toDesign.applyToRect(Rect(Vec2::ZERO, getContentSize())));
    Widget::visit(renderer, parentTransform, parentOpacity);
    renderer.popClip();
}

void Layout::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (_backGroundColor.a == 0) return;
    Color4B color = _backGroundColor;
    color.a = static_cast<uint8_t>(static_cast<unsigned>(color.a) * opacity / 255u);
    renderer.drawSolidQuad(transform, Rect(Vec2::ZERO, getContentSize()), color);
}

}  // namespace engine::ui
