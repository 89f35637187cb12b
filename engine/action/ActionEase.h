// Easing: changes how an inner action's progress runs over its duration.
#pragma once

#include "engine/action/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* inner, float rate);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    ActionInterval* _inner = nullptr;
    float _rate = 1.f;
};

/// Progress t^rate: starts slowly.
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    void update(float t) override;
};

/// Progress t^(1/rate): ends slowly.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    void update(float t) override;
};

}  // namespace engine
