#include "engine/action/Action.h"

#include <algorithm>

#include "engine/core/Director.h"

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; a tiny one finishes on the first step all the same.
    _duration = std::max(duration, 1e-6f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.f;
    _firstTick = true;
    _startFrame = Director::getInstance()->getTotalFrames();
}

void ActionInterval::carryOver() { _firstTick = false; }

float ActionInterval::stepTime(float dt) {
    if (!_firstTick) return dt;
    _firstTick = false;
    // Started in this frame: the first step shows the starting state. Started in an earlier one (by
    // a call back after the actions had stepped): a frame's time has passed since, and counting it
    // keeps chains of delays from running a frame late at every link.
    return Director::getInstance()->getTotalFrames() == _startFrame ? 0.f : dt;
}

void ActionInterval::step(float dt) {
    _elapsed += stepTime(dt);
    update(isDone() ? 1.f : std::max(0.f, std::min(1.f, _elapsed / _duration)));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float dt) {
    _done = true;
    update(1.f);
}

}  // namespace engine
