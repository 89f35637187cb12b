// Actions that run over a duration: wait, move, scale, fade.
#pragma once

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

/// Does nothing for `duration` seconds; the usual first step of a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float t) override {}
};

/// Moves the target's position to a point.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _endPosition;
    Vec2 _startPosition;
};

/// Moves the target's position by an offset.
class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

private:
    Vec2 _delta;
};

/// Scales the target to the given factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _startX = 1.f, _startY = 1.f, _endX = 1.f, _endY = 1.f;
};

/// Fades the target's opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t _from = 255, _to = 255;
};

}  // namespace engine
