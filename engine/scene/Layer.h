// A screen-sized container, placed by its lower-left corner. A layer can take touches itself:
// `setTouchEnabled(true)` registers a non-swallowing listener that calls the touch handlers below.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Event;

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    void setSwallowsTouches(bool swallow);

    /// Default handling: take every touch, do nothing with it.
    virtual bool onTouchBegan(Touch* touch, Event* event) { return true; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}

private:
    EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _swallowsTouches = false;
};

}  // namespace engine
