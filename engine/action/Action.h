// Actions change a node over time (move, scale, animate) or at a moment (call back). The action
// manager steps them once per frame; a target does not own its actions, the manager does.
#pragma once

#include <cstdint>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    /// Called when the action starts running on `target` (not owned; the target outlives it).
    virtual void startWithTarget(Node* target) { _target = target; }
    virtual void stop() { _target = nullptr; }
    virtual bool isDone() const { return true; }
    /// Advances by dt seconds.
    virtual void step(float dt) {}
    /// Applies progress t in [0, 1].
    virtual void update(float t) {}

    Node* getTarget() const { return _target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
};

/// An action with a duration in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    float _duration = 0.f;
};

/// Spreads `update(t)` over its duration.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    /// Within kTimeTolerance of the duration counts as done: sums of float frame times fall a
    /// hair short (sixty 1/60 s steps make 0.99999994 s), which must not cost a whole frame.
    bool isDone() const override { return _elapsed + kTimeTolerance >= _duration; }
    void step(float dt) override;
    /// Seconds run so far; past the duration by what the last step ran over.
    float getElapsed() const { return _elapsed; }
    /// The next step counts in full, not as the first step's starting state: for an action that
    /// takes over time another one ran over (a sequence's next action).
    void carryOver();

    static constexpr float kTimeTolerance = 1e-4f;  // seconds

protected:
    /// What a step of `dt` counts: all of it, but nothing for the first step of an action
    /// started in this frame.
    float stepTime(float dt);

    float _elapsed = 0.f;
    bool _firstTick = true;
    uint64_t _startFrame = 0;  // the director's frame count when it started
};

/// Happens at once, in the frame in which it starts.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

private:
    bool _done = false;
};

}  // namespace engine
