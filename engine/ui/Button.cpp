/*
 * Holds up to three sprites outside the child list and draws one of them, chosen anew at each draw
 * from the enabled and highlighted states. Loading an image replaces its sprite slot and then
 * recentres all the slots. Because the sprites are not children, the button itself must position,
 * draw and release them.
 */
#include "engine/ui/Button.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine::ui {

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disabledImage) {
    return createWithInit<Button>(normalImage, selectedImage, disabledImage);
}

Button* Button::create() { return createWithInit<Button>(); }

bool Button::init() { return init("", "", ""); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage,
                  const std::string& disabledImage) {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    loadTextures(normalImage, selectedImage, disabledImage);
    return true;
}

Button::~Button() {
    if (_normal) _normal->release();
    if (_pressed) _pressed->release();
    if (_disabled) _disabled->release();
}

void Button::loadInto(Sprite*& slot, const std::string& imageFile) {
    Sprite* sprite = nullptr;
    if (!imageFile.empty()) {
        // The cache logs a missing or undecodable file once by name.
        if (Texture2D* texture = TextureCache::getInstance()->addImage(imageFile))
            sprite = Sprite::createWithTexture(texture);
    }
    // A null sprite is assigned too, so an empty or failing name also removes the image shown
    // before.
    assignRetained(slot, sprite);
}

void Button::loadTextureNormal(const std::string& imageFile) {
    loadInto(_normal, imageFile);
    // Calls the base version because centreRenderers() follows anyway. Loading a normal image
    // overrides a size set earlier through setContentSize().
    Widget::setContentSize(_normal ? _normal->getContentSize() : Size::ZERO);
    centreRenderers();
}

void Button::loadTexturePressed(const std::string& imageFile) {
    loadInto(_pressed, imageFile);
    centreRenderers();
}

void Button::loadTextureDisabled(const std::string& imageFile) {
    loadInto(_disabled, imageFile);
    centreRenderers();
}

void Button::loadTextures(const std::string& normalImage, const std::string& selectedImage,
                          const std::string& disabledImage) {
    loadTextureNormal(normalImage);
    loadTexturePressed(selectedImage);
    loadTextureDisabled(disabledImage);
}

void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    centreRenderers();
}

void Button::centreRenderers() {
    // Must run after each size change or load. The sprites are moved, not scaled: a 100 x 40
    // button puts them at (50, 20).
    const Size& size = getContentSize();
    for (Sprite* sprite : {_normal, _pressed, _disabled})
        if (sprite) sprite->setPosition(Vec2(size.width / 2, size.height / 2));
}

Sprite* Button::getShownRenderer() const {
    // Disabled is tested first, so it wins over a highlight. Without a disabled image, a
    // highlighted button still falls through to the pressed one.
    if (!isEnabled() && _disabled) return _disabled;
    if (isHighlighted() && _pressed) return _pressed;
    return _normal;
}

void Button::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (Sprite* sprite = getShownRenderer()) sprite->visit(renderer, transform, opacity);
}

}  // namespace engine::ui
