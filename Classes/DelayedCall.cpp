/*
 * Wraps a delay and a callback in one retained action that can be run again on a node whenever its
 * last run is over.
 */
#include "DelayedCall.h"

#include <utility>

#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Node.h"

using namespace engine;

DelayedCall::DelayedCall(float seconds, std::function<void()> call) {
    action = Sequence::create(DelayTime::create(seconds), CallFunc::create(std::move(call)));
    if (action) action->retain();
}

DelayedCall::~DelayedCall() {
    if (action) action->release();
}

// A finished or stopped action has no target.
bool DelayedCall::isWaiting() const { return action && action->getTarget(); }

bool DelayedCall::startOn(Node* target) {
    // One action serves one target at a time, so a start during a run is refused, not queued.
    if (!action || !target || isWaiting()) return false;
    target->runAction(action);
    return true;
}
