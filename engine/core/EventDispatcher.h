// Delivers touches to one-by-one listeners. Scene-graph listeners are asked top-most node first
// (reverse drawing order); fixed-priority ones with a negative priority before them, positive after.
#pragma once

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Touch.h"

namespace engine {

class EventListenerTouchOneByOne;
class Node;
class Scene;

class EventDispatcher {
public:
    ~EventDispatcher();

    /// Ordered by `node`'s place in the running scene; active while the node is running.
    /// The dispatcher retains the listener until it is removed.
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    /// Ordered by `priority` (not 0); always active.
    void addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeEventListenersForTarget(const Node* node);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node);
    void resumeEventListenersForTarget(const Node* node);
    bool hasListenersForTarget(const Node* node) const;

    /// Off during scene transitions: no touch reaches any listener.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    /// Hands a finger that is already down to `listener`, as if it had accepted the finger's begin:
    /// its moves and its end go there from now on.
    void claimTouch(EventListenerTouchOneByOne* listener, int touchId);

    /// Delivers one touch event; `scene` is the running scene, which orders scene-graph listeners.
    void dispatchTouch(Event::TouchCode code, Touch* touch, Scene* scene);

private:
    void reserveOrdering();
    void orderListeners(Scene* scene, std::vector<EventListenerTouchOneByOne*>& ordered);
    void sweep();

    struct Ranked {
        EventListenerTouchOneByOne* listener;
        int group;
        int order;
        size_t sequence;
    };
    std::vector<EventListenerTouchOneByOne*> _listeners;
    std::vector<EventListenerTouchOneByOne*> _ordered;
    std::vector<Ranked> _ranked;
    // Per listener, where its node comes in the drawing order (reused: a touch allocates nothing).
    std::vector<std::vector<int>> _drawPaths;
    std::vector<size_t> _onScene;
    bool _enabled = true;
    int _dispatching = 0;
};

}  // namespace engine
