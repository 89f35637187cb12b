// A node that shows a picture: a whole image file, a rectangle of a texture, or a sprite frame.
// A missing image or frame is logged once by name and gives a blank sprite, so play goes on.
#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& imageFile);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& imageFile);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    /// Fails (returns false) when the frame is not in the sprite-frame cache.
    virtual bool initWithSpriteFrameName(const std::string& frameName);

    /// Shows another frame; the content size becomes the frame's original size. Null is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows the cached frame of that name; a missing name is logged and the picture stays.
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == _spriteFrame; }

    /// Shows a whole texture (or a rectangle of it, in texture pixels).
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& imageFile);
    void setTextureRect(const Rect& rect);
    Texture2D* getTexture() const { return _texture; }
    const Rect& getTextureRect() const { return _textureRect; }

    void setFlippedX(bool flipped) { _flipX = flipped; }
    void setFlippedY(bool flipped) { _flipY = flipped; }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) override;

    Sprite() = default;

protected:
    void prepareOwnTextures(Renderer& renderer, uint8_t opacity) override;

private:
    void showRect(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture2D* _texture = nullptr;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _textureRect;
    bool _rotated = false;
    Rect _quad;  // where the picture lies in the content rectangle, in points
    bool _flipX = false;
    bool _flipY = false;
};

}  // namespace engine
