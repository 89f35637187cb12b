// A push button drawn from up to three image files (normal, pressed, disabled). It shows the
// pressed image while a touch that began on it is over it; a release over it is a click (ENDED).
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

class Button : public Widget {
public:
    /// Images are loaded through the texture cache; an empty name means "none". A missing file is
    /// logged once by name and that image shows nothing; the button still takes touches.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disabledImage = "");
    static Button* create();
    bool init() override;
    bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disabledImage);
    ~Button() override;

    /// The content size becomes the normal image's size (zero when it is missing).
    void loadTextureNormal(const std::string& imageFile);
    void loadTexturePressed(const std::string& imageFile);
    void loadTextureDisabled(const std::string& imageFile);
    void loadTextures(const std::string& normalImage, const std::string& selectedImage,
                      const std::string& disabledImage);

    /// The image drawn now: the pressed one while highlighted, the disabled one while disabled,
    /// else (and whenever that image is missing) the normal one. Owned by the button; nullptr
    /// when no image of that kind loaded.
    Sprite* getShownRenderer() const;
    Sprite* getRendererNormal() const { return _normal; }
    Sprite* getRendererClicked() const { return _pressed; }
    Sprite* getRendererDisabled() const { return _disabled; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    Button() = default;

private:
    /// Replaces `slot` with a sprite of `imageFile`, or nothing when it is empty or fails to load.
    static void loadInto(Sprite*& slot, const std::string& imageFile);
    void centreRenderers();

    Sprite* _normal = nullptr;    // retained; not a child, drawn by draw()
    Sprite* _pressed = nullptr;   // retained
    Sprite* _disabled = nullptr;  // retained
};

}  // namespace engine::ui
