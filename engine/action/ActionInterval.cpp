/*
 * Moves, scales and fades a node between two values. Starting an action reads the node's present
 * value, and each update works out the new one from both ends and the progress, so rounding does
 * not build up over frames. Restarting reads the value afresh, so a repeated MoveBy travels on
 * while a repeated MoveTo stays at its end.
 */
#include "engine/action/ActionInterval.h"

#include "engine/scene/Node.h"

namespace engine {

DelayTime* DelayTime::create(float duration) { return createWithInit<DelayTime>(duration); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createWithInit<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    _endPosition = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
}

void MoveTo::update(float t) {
    if (_target) _target->setPosition(_startPosition + (_endPosition - _startPosition) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* action = new MoveBy();
    // The zero end position is a placeholder: the real one depends on where the target stands at
    // the start.
    action->init(duration, Vec2::ZERO);
    action->_delta = delta;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    MoveTo::startWithTarget(target);
    // Needs the start position that MoveTo has just read. From x = 10 with a delta of 5 the end is
    // 15; run again, it is 20.
    _endPosition = _startPosition + _delta;
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createWithInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createWithInit<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    // The sum is done in float so that fading down can go negative in the difference; the cast
    // drops the fraction, so 255 to 0 at half way gives 127.
    if (_target) _target->setOpacity(static_cast<uint8_t>(_from + (static_cast<float>(_to) - _from) * t));
}

}  // namespace engine
