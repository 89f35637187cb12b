/*
 * Reshapes the progress of a wrapped action: the wrapper alone counts time, and the inner one gets
 * start, stop and update, but no step.
 */
#include "engine/action/ActionEase.h"

#include <cmath>

namespace engine {

bool ActionEase::init(ActionInterval* inner, float rate) {
    if (!inner) return false;
    _inner = inner;
    _inner->retain();
    _rate = rate;
    // The duration is copied here; changing the inner action's later has no effect.
    return initWithDuration(inner->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createWithInit<EaseIn>(action, rate); }
// With rate 2, halfway through the time the inner action is at 0.25.
void EaseIn::update(float t) { _inner->update(std::pow(t, _rate)); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createWithInit<EaseOut>(action, rate); }
void EaseOut::update(float t) { _inner->update(std::pow(t, 1.f / _rate)); }

}  // namespace engine
