// Tappable items of a menu: text items (the process-wide menu font), image items (from files),
// and sprite items (any two sprites for the normal and the selected look). An item is activated
// when a touch that began on it is released on it.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Label;
class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    bool initWithCallback(Callback callback);
    void setCallback(Callback callback) { _callback = std::move(callback); }

    /// Runs the item's call back (when enabled).
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    /// The item's area in its parent's coordinates.
    Rect rect() const { return getBoundingBox(); }

    MenuItem() = default;

protected:
    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
};

/// An item showing a label; it grows a little while selected.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Label* label, Callback callback);
    bool initWithLabel(Label* label, Callback callback);
    Label* getLabel() const { return _label; }
    void setString(const std::string& text);
    void selected() override;
    void unselected() override;

private:
    Label* _label = nullptr;  // a child
    float _originalScale = 1.f;
};

/// A text item in the process-wide menu font.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& text, Callback callback);
    /// The font of text items made from now on: a system font name or a font file.
    static void setFontName(const std::string& name);
    static const std::string& getFontName();
    static void setFontSize(int size);
    static int getFontSize();
};

/// An item showing one sprite normally and another while selected (or disabled).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Sprite* normal, Sprite* selected, Callback callback);
    static MenuItemSprite* create(Sprite* normal, Sprite* selected, Sprite* disabled, Callback callback);
    bool initWithSprites(Sprite* normal, Sprite* selected, Sprite* disabled, Callback callback);

    void setNormalImage(Sprite* image);
    void setSelectedImage(Sprite* image);
    void setDisabledImage(Sprite* image);
    Sprite* getNormalImage() const { return _normal; }
    Sprite* getSelectedImage() const { return _selectedImage; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void replaceChild(Sprite*& slot, Sprite* image);
    void updateLook();

    Sprite* _normal = nullptr;  // children
    Sprite* _selectedImage = nullptr;
    Sprite* _disabled = nullptr;
};

/// A sprite item made from image files.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage, Callback callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Callback callback);
    /// Shows another image file normally / while selected.
    void setNormalImageFile(const std::string& file);
    void setSelectedImageFile(const std::string& file);
};

}  // namespace engine
