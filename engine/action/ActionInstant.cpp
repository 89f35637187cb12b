/*
 * The work of each action sits in update, which ActionInstant::step calls with 1 after marking the
 * action done; the progress value itself is ignored.
 */
#include "engine/action/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> function) { return createWithInit<CallFunc>(std::move(function)); }

bool CallFunc::init(std::function<void()> function) {
    _function = std::move(function);
    return true;
}

void CallFunc::update(float t) {
    // An empty function is skipped, since calling it would throw.
    if (_function) _function();
}

Show* Show::create() { return createWithInit<Show>(); }
void Show::update(float t) {
    // The target is null before the start and after stop.
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return createWithInit<Hide>(); }
void Hide::update(float t) {
    if (_target) _target->setVisible(false);
}

RemoveSelf* RemoveSelf::create() { return createWithInit<RemoveSelf>(); }
void RemoveSelf::update(float t) {
    if (_target) _target->removeFromParentAndCleanup(true);
}

}  // namespace engine
