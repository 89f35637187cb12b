#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"

namespace engine {

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node) {
    if (!listener || !node || listener->_registered) return;
    listener->retain();
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = !node->isRunning();
    listener->_registered = true;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListenerTouchOneByOne* listener, int priority) {
    if (!listener || listener->_registered) return;
    listener->retain();
    listener->_node = nullptr;
    // 0 is reserved for scene-graph listeners.
    listener->_fixedPriority = priority == 0 ? 1 : priority;
    listener->_paused = false;
    listener->_registered = true;
    _listeners.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    if (!listener || !listener->_registered) return;
    listener->_registered = false;
    sweep();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node) {
    bool any = false;
    for (EventListenerTouchOneByOne* listener : _listeners) {
        if (listener->_registered && listener->_node == node) {
            listener->_registered = false;
            any = true;
        }
    }
    if (any) sweep();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListenerTouchOneByOne* listener : _listeners) listener->_registered = false;
    sweep();
}

void EventDispatcher::pauseEventListenersForTarget(const Node* node) {
    for (EventListenerTouchOneByOne* listener : _listeners)
        if (listener->_node == node) listener->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node) {
    for (EventListenerTouchOneByOne* listener : _listeners)
        if (listener->_node == node) listener->_paused = false;
}

bool EventDispatcher::hasListenersForTarget(const Node* node) const {
    return std::any_of(_listeners.begin(), _listeners.end(), [node](const EventListenerTouchOneByOne* l) {
        return l->_registered && l->_node == node;
    });
}

void EventDispatcher::sweep() {
    // While a touch is being delivered the list is walked by index: release later.
    if (_dispatching > 0) return;
    std::vector<EventListenerTouchOneByOne*> removed;
    auto keep = std::stable_partition(_listeners.begin(), _listeners.end(),
                                      [](const EventListenerTouchOneByOne* l) { return l->_registered; });
    removed.assign(keep, _listeners.end());
    _listeners.erase(keep, _listeners.end());
    for (EventListenerTouchOneByOne* listener : removed) {
        listener->_node = nullptr;
        listener->_claimedTouches.clear();
        listener->release();
    }
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::orderedListeners(Scene* scene) const {
    std::unordered_map<const Node*, int> drawIndex;
    if (scene) {
        int index = 0;
        scene->walkInDrawOrder([&](Node* node) { drawIndex[node] = index++; });
    }
    std::vector<EventListenerTouchOneByOne*> ordered;
    for (EventListenerTouchOneByOne* listener : _listeners) {
        if (!listener->_registered) continue;
        // Scene-graph listeners of nodes outside the running scene hear nothing.
        if (listener->_node && drawIndex.find(listener->_node) == drawIndex.end()) continue;
        ordered.push_back(listener);
    }
    auto rank = [&](const EventListenerTouchOneByOne* l) {
        // Negative fixed priorities, then the scene graph top-most first, then positive ones.
        if (!l->_node) return std::make_pair(l->_fixedPriority < 0 ? 0 : 2, l->_fixedPriority);
        return std::make_pair(1, -drawIndex.at(l->_node));
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const EventListenerTouchOneByOne* a, const EventListenerTouchOneByOne* b) {
                         return rank(a) < rank(b);
                     });
    return ordered;
}

void EventDispatcher::dispatchTouch(Event::TouchCode code, Touch* touch, Scene* scene) {
    if (!touch) return;
    if (!_enabled && code == Event::TouchCode::BEGAN) return;
    std::vector<EventListenerTouchOneByOne*> listeners = orderedListeners(scene);
    for (EventListenerTouchOneByOne* listener : listeners) listener->retain();
    ++_dispatching;
    Event event(code);
    const int id = touch->getId();
    for (EventListenerTouchOneByOne* listener : listeners) {
        if (!listener->_registered) continue;
        auto& claimed = listener->_claimedTouches;
        auto claim = std::find(claimed.begin(), claimed.end(), id);
        if (code == Event::TouchCode::BEGAN) {
            if (listener->_paused || !listener->_enabled || !listener->onTouchBegan) continue;
            if (claim != claimed.end()) claimed.erase(claim);  // a stale claim of a reused id
            if (listener->onTouchBegan(touch, &event)) {
                if (listener->_registered) listener->_claimedTouches.push_back(id);
                if (listener->_swallowTouches) break;
            }
            continue;
        }
        if (claim == claimed.end()) continue;
        if (code != Event::TouchCode::MOVED) claimed.erase(claim);
        if (!listener->_paused && listener->_enabled) {
            if (code == Event::TouchCode::MOVED && listener->onTouchMoved) listener->onTouchMoved(touch, &event);
            if (code == Event::TouchCode::ENDED && listener->onTouchEnded) listener->onTouchEnded(touch, &event);
            if (code == Event::TouchCode::CANCELLED && listener->onTouchCancelled)
                listener->onTouchCancelled(touch, &event);
        }
        if (listener->_swallowTouches) break;
    }
    --_dispatching;
    for (EventListenerTouchOneByOne* listener : listeners) listener->release();
    sweep();
}

}  // namespace engine
