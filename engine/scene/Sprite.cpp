/*
 * Turns an image file, a texture region or a sprite frame into one textured quad for the renderer.
 * The ways of setting a picture all end in showRect, which works out the texture region, the quad
 * inside the content rectangle and the content size; draw only reads those results. The sprite
 * keeps its own references to the texture and to the frame, and the destructor gives them up.
 * Creators that take a picture ignore a failed init, so the caller gets a blank sprite instead of
 * null.
 */
#include "engine/scene/Sprite.h"

#include "engine/backend/Renderer.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Sprite* Sprite::create() { return createWithInit<Sprite>(); }

Sprite* Sprite::create(const std::string& imageFile) {
    Sprite* sprite = new Sprite();
    sprite->initWithFile(imageFile);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = new Sprite();
    // The null check comes first because the whole-texture rectangle is read from the texture
    // itself.
    sprite->initWithTexture(texture, texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    Sprite* sprite = new Sprite();
    sprite->initWithTexture(texture, rect);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Sprite* sprite = new Sprite();
    sprite->initWithSpriteFrame(frame);
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* sprite = new Sprite();
    // A failed lookup returns before init has run, unlike the other initWith methods, so the blank
    // sprite has to be initialised here.
    if (!sprite->initWithSpriteFrameName(frameName)) sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
    if (_spriteFrame) _spriteFrame->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    // Runs before the image is looked up, so a sprite whose file is missing is still a usable,
    // centre-anchored node. The call is virtual: a subclass's init runs before there is a picture.
    init();
    Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
    if (!texture) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    init();
    if (!texture) return false;
    showRect(texture, rect, false, Vec2::ZERO, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return false;
    return initWithSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    assignRetained(_spriteFrame, frame);
    showRect(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    // A plain texture replaces the frame, so getSpriteFrame and isFrameDisplayed must stop
    // reporting the old one.
    if (_spriteFrame) {
        _spriteFrame->release();
        _spriteFrame = nullptr;
    }
    showRect(texture, Rect(Vec2::ZERO, texture->getContentSize()), false, Vec2::ZERO, texture->getContentSize());
}

void Sprite::setTexture(const std::string& imageFile) { setTexture(TextureCache::getInstance()->addImage(imageFile)); }

void Sprite::setTextureRect(const Rect& rect) {
    if (_texture) showRect(_texture, rect, false, Vec2::ZERO, rect.size);
}

void Sprite::showRect(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    assignRetained(_texture, texture);
    _rotated = rotated;
    // A rotated frame occupies its rectangle turned on its side in the texture.
    _textureRect = rotated ? Rect(rect.origin, Size(rect.size.height, rect.size.width)) : rect;
    // Centres the trimmed picture in its original size, then shifts it by the offset. A 60x40
    // picture from a 100x80 original with offset (5, -3) gets its lower-left corner at (20 + 5, 20
    // - 3) = (25, 17).
    Vec2 corner((originalSize.width - rect.size.width) / 2 + offset.x,
                (originalSize.height - rect.size.height) / 2 + offset.y);
    _quad = Rect(corner, rect.size);
    setContentSize(originalSize);
}

void Sprite::prepareOwnTextures(Renderer& renderer, uint8_t opacity) {
    // A frame stored turned is drawn through turned copies, which make their own textures.
    renderer.prepareTexture(_texture, Color4B(getColor(), opacity), _rotated ? nullptr : &_textureRect);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!_texture) return;
    const Color3B& color = getColor();
    renderer.drawTexturedQuad(_texture, _textureRect, _rotated, transform, _quad, Color4B(color, opacity), _flipX, _flipY);
}

}  // namespace engine
