/*
 * Turns single touches into press state and callback events for a scene node. While touches are
 * enabled and the node is running, a listener feeds the four touch handlers; leaving the scene or
 * switching touches off removes it. A press claims one touch id, and the later handlers ignore
 * other ids until it is released, cancelled or dropped. The move, end and cancel handlers update
 * the highlight first, then tell the ancestor widgets, then the callback, so an ancestor can
 * change the highlight before the callback runs.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/ui/Layout.h"

namespace engine::ui {

Widget* Widget::create() { return createWithInit<Widget>(); }

bool Widget::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// The listener's lambdas capture this, so it must be gone before the object is.
Widget::~Widget() { unregisterListener(); }

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == _touchEnabled) return;
    _touchEnabled = enabled;
    // Outside the running scene only the flag is stored; onEnter registers the listener later.
    if (enabled && isRunning()) {
        registerListener();
    } else if (!enabled) {
        unregisterListener();
        _trackedTouch = -1;
        if (_highlighted) setHighlighted(false);
    }
}

void Widget::setSwallowTouches(bool swallow) {
    _swallowTouches = swallow;
    if (_listener) _listener->setSwallowTouches(swallow);
}

void Widget::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (!enabled) {
        // The listener stays registered, but with the id cleared, the rest of a touch in progress
        // no longer matches and is ignored.
        _trackedTouch = -1;
        // Written directly rather than through setHighlighted, so that onPressStateChanged runs
        // once, with both flags already final.
        _highlighted = false;
    }
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == _highlighted) return;
    _highlighted = highlighted;
    onPressStateChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
    for (Node* node = getParent(); node; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        // Each clipping layout up the tree must contain the point, so with nested lists one miss
        // is enough to hide it.
        if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
    }
    return true;
}

Widget* Widget::getWidgetParent() const {
    for (Node* node = getParent(); node; node = node->getParent())
        if (auto* widget = dynamic_cast<Widget*>(node)) return widget;
    return nullptr;
}

void Widget::onEnter() {
    Node::onEnter();
    if (_touchEnabled) registerListener();
}

void Widget::onExit() {
    unregisterListener();
    _trackedTouch = -1;
    // No callback event is sent here: a touch cut off by leaving the scene ends without ENDED or
    // CANCELED.
    if (_highlighted) setHighlighted(false);
    Node::onExit();
}

void Widget::registerListener() {
    if (_listener) return;
    // A fresh listener each time: the dispatcher may still hold the previous one until the touch
    // being delivered is done, and one listener must not be registered twice.
    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(_swallowTouches);
    _listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    _listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    _listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
}

void Widget::unregisterListener() {
    if (!_listener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
    _listener->release();
    // Null marks the widget as unregistered, so the destructor after onExit does nothing, and
    // re-entering the scene builds a new listener.
    _listener = nullptr;
}

bool Widget::acceptsTouchAt(const Vec2& worldPoint) const {
    if (!_enabled || !_touchEnabled) return false;
    // Starts at the widget itself: one invisible ancestor is enough to refuse the touch.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return hitTest(worldPoint) && isClippingParentContainsPoint(worldPoint);
}

void Widget::emitTouchEvent(TouchEventType type) {
    if (!_touchCallback) return;
    // The callback may remove this widget from its parent; keep it (and the callback) alive.
    retain();
    TouchEventCallback callback = _touchCallback;
    callback(this, type);
    release();
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    if (!_propagateTouchEvents) return;
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, this, touch);
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // The sender stays the widget that took the touch, however many levels pass it on; only that
    // widget's propagate flag is consulted.
    if (Widget* parent = getWidgetParent()) parent->interceptTouchEvent(type, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    // A second finger is refused while the first is tracked.
    if (_trackedTouch != -1 || !acceptsTouchAt(touch->getLocation())) return false;
    _trackedTouch = touch->getId();
    _touchBeganPosition = touch->getLocation();
    _touchMovePosition = _touchBeganPosition;
    // Held until the handler is done, because an ancestor or the callback may drop the last other
    // reference.
    retain();
    setHighlighted(true);
    propagate(TouchEventType::BEGAN, touch);
    emitTouchEvent(TouchEventType::BEGAN);
    release();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (touch->getId() != _trackedTouch) return;
    _touchMovePosition = touch->getLocation();
    retain();
    setHighlighted(hitTest(_touchMovePosition) && isClippingParentContainsPoint(_touchMovePosition));
    // A list above may take the touch over here and switch the highlight off again.
    propagate(TouchEventType::MOVED, touch);
    emitTouchEvent(TouchEventType::MOVED);
    release();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (touch->getId() != _trackedTouch) return;
    // Cleared before any outside code runs, so the widget can already take a new touch.
    _trackedTouch = -1;
    _touchEndPosition = touch->getLocation();
    retain();
    setHighlighted(hitTest(_touchEndPosition) && isClippingParentContainsPoint(_touchEndPosition));
    propagate(TouchEventType::ENDED, touch);
    // Read only after the ancestors were told, as one may have switched the highlight off. On a
    // 100 by 40 widget, a release at local (120, 20) misses, so the callback gets CANCELED
    // although the ancestors were shown ENDED.
    const bool click = _highlighted;
    setHighlighted(false);
    emitTouchEvent(click ? TouchEventType::ENDED : TouchEventType::CANCELED);
    release();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (touch->getId() != _trackedTouch) return;
    _trackedTouch = -1;
    _touchEndPosition = touch->getLocation();
    retain();
    setHighlighted(false);
    propagate(TouchEventType::CANCELED, touch);
    emitTouchEvent(TouchEventType::CANCELED);
    release();
}

}  // namespace engine::ui
