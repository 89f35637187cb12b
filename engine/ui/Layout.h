// A plain container widget with a content size, placed by its lower-left corner: the wrapper of
// list items. It can fill its rectangle with a colour and clip its children to that rectangle.
#pragma once

#include "engine/base/Color.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;

    /// Fills the content rectangle; transparent (nothing drawn) by default.
    void setBackGroundColor(const Color4B& color) { _backGroundColor = color; }
    const Color4B& getBackGroundColor() const { return _backGroundColor; }

    /// Children (and this layout's own fill) are drawn only inside the content rectangle, and
    /// widgets inside take no touch outside it. Off by default.
    virtual void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    bool isClippingEnabled() const { return _clippingEnabled; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    Layout() = default;

private:
    Color4B _backGroundColor{0, 0, 0, 0};
    bool _clippingEnabled = false;
};

}  // namespace engine::ui
