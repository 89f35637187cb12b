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
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.f;
    } else {
        _elapsed += dt;
    }
    update(std::max(0.f, std::min(1.f, _elapsed / _duration)));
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
