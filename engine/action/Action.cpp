#include "engine/action/Action.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    // A zero duration would divide by zero; a tiny one finishes on the first step all the same.
    _duration = std::max(duration, 1e-6f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.f;
}

void ActionInterval::step(float dt) {
    // Every step, the first one too, advances by the frame's time: a frame runs the world from its
    // start to its end, so an action started during one frame ends `duration` after, not a frame late.
    _elapsed += dt;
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
