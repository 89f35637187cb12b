#include "engine/scene/MenuItem.h"

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {
std::string& menuFontName() {
    static std::string name = "Verdana-Bold";
    return name;
}
int& menuFontSize() {
    static int size = 20;
    return size;
}
}  // namespace

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The call back may replace the scene and release this item: keep it until it returns.
    retain();
    Callback callback = _callback;
    callback(this);
    release();
}

MenuItemLabel* MenuItemLabel::create(Label* label, Callback callback) {
    MenuItemLabel* item = new MenuItemLabel();
    if (!item->initWithLabel(label, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemLabel::initWithLabel(Label* label, Callback callback) {
    if (!initWithCallback(std::move(callback)) || !label) return false;
    _label = label;
    _label->setAnchorPoint(Vec2::ZERO);
    _label->setPosition(Vec2::ZERO);
    addChild(_label);
    setContentSize(_label->getContentSize());
    return true;
}

void MenuItemLabel::setString(const std::string& text) {
    _label->setString(text);
    setContentSize(_label->getContentSize());
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    if (!_selected) _originalScale = getScale();
    MenuItem::selected();
    setScale(_originalScale * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    if (_selected) setScale(_originalScale);
    MenuItem::unselected();
}

MenuItemFont* MenuItemFont::create(const std::string& text, Callback callback) {
    MenuItemFont* item = new MenuItemFont();
    Label* label = Label::createWithSystemFont(text, menuFontName(), static_cast<float>(menuFontSize()));
    if (!item->initWithLabel(label, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

void MenuItemFont::setFontName(const std::string& name) { menuFontName() = name; }
const std::string& MenuItemFont::getFontName() { return menuFontName(); }
void MenuItemFont::setFontSize(int size) { menuFontSize() = size; }
int MenuItemFont::getFontSize() { return menuFontSize(); }

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, Sprite* disabled, Callback callback) {
    MenuItemSprite* item = new MenuItemSprite();
    if (!item->initWithSprites(normal, selected, disabled, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled, Callback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceChild(Sprite*& slot, Sprite* image) {
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (slot) {
        slot->setAnchorPoint(Vec2::ZERO);
        slot->setPosition(Vec2::ZERO);
        addChild(slot);
    }
}

void MenuItemSprite::setNormalImage(Sprite* image) {
    replaceChild(_normal, image);
    if (_normal) setContentSize(_normal->getContentSize());
    updateLook();
}

void MenuItemSprite::setSelectedImage(Sprite* image) {
    replaceChild(_selectedImage, image);
    updateLook();
}

void MenuItemSprite::setDisabledImage(Sprite* image) {
    replaceChild(_disabled, image);
    updateLook();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateLook();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateLook();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateLook();
}

void MenuItemSprite::updateLook() {
    Sprite* shown = _normal;
    if (!_enabled && _disabled) shown = _disabled;
    else if (_selected && _selectedImage) shown = _selectedImage;
    for (Sprite* image : {_normal, _selectedImage, _disabled})
        if (image) image->setVisible(image == shown);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     Callback callback) {
    return create(normalImage, selectedImage, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Callback callback) {
    MenuItemImage* item = new MenuItemImage();
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    if (!item->initWithSprites(Sprite::create(normalImage), selected, disabled, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

void MenuItemImage::setNormalImageFile(const std::string& file) { setNormalImage(Sprite::create(file)); }
void MenuItemImage::setSelectedImageFile(const std::string& file) { setSelectedImage(Sprite::create(file)); }

}  // namespace engine
