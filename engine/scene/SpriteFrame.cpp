/*
 * Keeps a texture region together with its trim data, and holds a reference to the texture for as
 * long as the frame lives.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/Texture2D.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return createWithInit<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize) {
    if (!texture) return false;
    assignRetained(_texture, texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    // Unless both sides are positive, the picture counts as untrimmed: a 30x20 rect with original
    // size 0x0 gets 30x20.
    _originalSize = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

}  // namespace engine
