// Actions made of other actions: one after another, repeated, or repeated for ever.
// A composite retains its inner actions.
#pragma once

#include <vector>

#include "engine/action/Action.h"

namespace engine {

/// Runs actions one after another; an action that finishes hands over within the same frame, so a
/// call back after a delay runs in the frame in which the delay ends. Null arguments are skipped.
class Sequence : public ActionInterval {
public:
    template <typename... Actions>
    static Sequence* create(Actions*... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithActions(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return _current >= _actions.size(); }
    void step(float dt) override;

private:
    std::vector<FiniteTimeAction*> _actions;
    size_t _current = 0;
    bool _currentStarted = false;
};

/// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool init(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return _done >= _times; }
    void step(float dt) override;

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    unsigned int _done = 0;
};

/// Restarts an action each time it finishes; never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

private:
    ActionInterval* _inner = nullptr;
};

}  // namespace engine
