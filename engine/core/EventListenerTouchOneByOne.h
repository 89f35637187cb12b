// A listener that is asked about each touch on its own. A listener that returns true from
// `onTouchBegan` claims the touch and hears its moves and end; a swallowing one keeps it from
// the listeners below.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Touch.h"

namespace engine {

class Node;

class EventListenerTouchOneByOne : public Ref {
public:
    static EventListenerTouchOneByOne* create();
    bool init() { return true; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

private:
    friend class EventDispatcher;
    template <typename T, typename... Args>
    friend T* createWithInit(Args&&... args);
    EventListenerTouchOneByOne() = default;

    bool _swallowTouches = false;
    bool _enabled = true;
    // Set by the dispatcher.
    Node* _node = nullptr;  // scene-graph listeners: the node whose place orders it; not owned
    int _fixedPriority = 0;
    bool _paused = false;
    bool _registered = false;
    std::vector<int> _claimedTouches;
};

}  // namespace engine
