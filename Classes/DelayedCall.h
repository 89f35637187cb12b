// A call made a fixed time after it is started, through one retained action that is started
// again once it is over: the battle schedules such calls all the time and makes no action for
// them. The same timing as running Sequence(DelayTime, CallFunc) afresh each time.
#pragma once

#include <functional>

namespace engine {
class Action;
class Node;
}  // namespace engine

class DelayedCall {
public:
    /// `call` runs `seconds` after each start; it must not outlive what it captures.
    DelayedCall(float seconds, std::function<void()> call);
    DelayedCall(const DelayedCall&) = delete;
    DelayedCall& operator=(const DelayedCall&) = delete;
    ~DelayedCall();

    /// Runs it on `target` (whose actions it then is) unless it is waiting already; false then.
    bool startOn(engine::Node* target);
    /// Started and not yet over (or stopped).
    bool isWaiting() const;

private:
    engine::Action* action = nullptr;  // retained
};
