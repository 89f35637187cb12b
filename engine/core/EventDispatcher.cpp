#include "engine/core/EventDispatcher.h"

#include <algorithm>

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
    reserveOrdering();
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
    reserveOrdering();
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

namespace {

// How many of `node`'s first children draw under it (those below zero, as drawing finds them).
size_t drawnBelow(const Node* node) {
    const auto& children = node->getChildren();
    size_t count = 0;
    while (count < children.size() && children[count]->getLocalZOrder() < 0) ++count;
    return count;
}

// Where `node` comes in the drawing order of `scene`, as the place taken at each level on the way
// down from the scene (a node's own place follows its children below zero): two such paths compare
// as the nodes' places in a walk of the whole scene would, without walking it. False when `node`
// is not in `scene`.
bool drawPath(const Node* node, const Scene* scene, std::vector<int>& path) {
    path.clear();
    path.push_back(static_cast<int>(drawnBelow(node)));
    const Node* child = node;
    for (const Node* parent = node->getParent(); parent; child = parent, parent = parent->getParent()) {
        const auto& siblings = parent->getChildren();
        const size_t index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), child) - siblings.begin());
        if (index == siblings.size()) return false;
        path.push_back(static_cast<int>(index < drawnBelow(parent) ? index : index + 1));
    }
    std::reverse(path.begin(), path.end());
    return child == scene;
}

}  // namespace

void EventDispatcher::reserveOrdering() {
    // Grown when a listener comes, so that ordering the listeners for a touch allocates nothing.
    constexpr size_t kUsualDepth = 16;
    _ranked.reserve(_listeners.size());
    _onScene.reserve(_listeners.size());
    _ordered.reserve(_listeners.size());
    while (_drawPaths.size() < _listeners.size()) {
        _drawPaths.emplace_back();
        _drawPaths.back().reserve(kUsualDepth);
    }
}

void EventDispatcher::orderListeners(Scene* scene, std::vector<EventListenerTouchOneByOne*>& ordered) {
    // Each scene-graph listener gets the draw position of its node; listeners of nodes outside the
    // running scene hear nothing. Only nodes that have listeners are looked up, and the buffers are
    // reused, so a touch costs no allocation.
    _ranked.clear();
    for (EventListenerTouchOneByOne* listener : _listeners) {
        if (!listener->_registered) continue;
        // Negative fixed priorities first, then the scene graph top-most first, then positive ones.
        if (!listener->_node)
            _ranked.push_back({listener, listener->_fixedPriority < 0 ? 0 : 2, listener->_fixedPriority, _ranked.size()});
    }
    if (scene) {
        reserveOrdering();
        _onScene.clear();
        for (size_t k = 0; k < _listeners.size(); ++k) {
            const EventListenerTouchOneByOne* listener = _listeners[k];
            if (listener->_registered && listener->_node && drawPath(listener->_node, scene, _drawPaths[k]))
                _onScene.push_back(k);
        }
        // The rank counts the listeners whose nodes draw later: the top-most node comes first, and
        // listeners of one node share a rank (registration order then decides). Few nodes listen.
        for (size_t k : _onScene) {
            int drawnLater = 0;
            for (size_t other : _onScene)
                if (_drawPaths[k] < _drawPaths[other]) ++drawnLater;
            _ranked.push_back({_listeners[k], 1, drawnLater, _ranked.size()});
        }
    }
    // The sequence number breaks ties in registration order; std::sort needs no buffer.
    std::sort(_ranked.begin(), _ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    ordered.clear();
    for (const Ranked& entry : _ranked) ordered.push_back(entry.listener);
}

void EventDispatcher::claimTouch(EventListenerTouchOneByOne* listener, int touchId) {
    if (!listener || !listener->_registered) return;
    auto& claimed = listener->_claimedTouches;
    if (std::find(claimed.begin(), claimed.end(), touchId) == claimed.end()) claimed.push_back(touchId);
}

void EventDispatcher::dispatchTouch(Event::TouchCode code, Touch* touch, Scene* scene) {
    if (!touch) return;
    if (!_enabled && code == Event::TouchCode::BEGAN) return;
    // A handler may deliver another touch: only the outermost delivery uses the reused buffer.
    std::vector<EventListenerTouchOneByOne*> nested;
    std::vector<EventListenerTouchOneByOne*>& listeners = _dispatching == 0 ? _ordered : nested;
    orderListeners(scene, listeners);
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
