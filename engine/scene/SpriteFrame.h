// A named piece of a texture: where a sprite's picture lies in its sheet, and how it sits in its
// original, untrimmed size.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    /// `rect`: the picture's region in texture pixels, in the picture's own orientation (a rotated
    /// frame occupies rect.height x rect.width in the texture). `offset`: the trimmed picture's
    /// centre relative to the original's centre, y up. Retains the texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated = false, const Vec2& offset = Vec2::ZERO,
                               const Size& originalSize = Size::ZERO);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
