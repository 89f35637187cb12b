#include "engine/action/ActionComposite.h"

#include <algorithm>

namespace engine {

Sequence* Sequence::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return createWithInit<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.f;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        _actions.push_back(action);
        total += action->getDuration();
    }
    _duration = total;
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : _actions) action->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    if (_current < _actions.size() && _currentStarted) _actions[_current]->stop();
    _current = _actions.size();
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    dt = stepTime(dt);
    _elapsed += dt;  // the whole sequence's time, so that one nested in another hands on its overshoot
    Node* target = _target;
    while (_current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current];
        if (!_currentStarted) {
            action->startWithTarget(target);
            _currentStarted = true;
            // The sequence has already counted its own first step; dt is the time to run.
            if (auto* interval = dynamic_cast<ActionInterval*>(action)) interval->carryOver();
        }
        action->step(dt);
        // The step may have stopped this sequence (a call back that stops the target's actions).
        if (_current >= _actions.size()) return;
        if (!action->isDone()) return;
        action->stop();
        ++_current;
        _currentStarted = false;
        // The next action starts in this same frame with what the finished one ran over (all of
        // the step after an instant action), so a chain of delays keeps its total.
        if (auto* interval = dynamic_cast<ActionInterval*>(action))
            dt = std::max(0.f, interval->getElapsed() - interval->getDuration());
    }
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) { return createWithInit<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    _inner = action;
    _inner->retain();
    _times = times;
    _duration = action->getDuration() * static_cast<float>(times);
    return true;
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _done = 0;
    if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
    if (_done < _times) _inner->stop();
    _done = _times;
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    if (_done >= _times) return;
    _inner->step(dt);
    if (_inner->isDone()) {
        _inner->stop();
        if (++_done < _times) _inner->startWithTarget(_target);
    }
}

RepeatForever* RepeatForever::create(ActionInterval* action) { return createWithInit<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    _inner = action;
    _inner->retain();
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    _inner->step(dt);
    if (_inner->isDone()) {
        _inner->stop();
        _inner->startWithTarget(_target);
    }
}

}  // namespace engine
