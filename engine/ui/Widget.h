// The base of the touchable widgets: a node that hit-tests touches against its own rectangle and
// reports them to one callback as BEGAN, MOVED, ENDED (released over it: a click) or CANCELED.
#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
}  // namespace engine

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    /// `sender` is the widget; it is kept alive for the duration of the call only.
    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    /// Replaces the callback told about every touch this widget takes (one callback at a time).
    void addTouchEventListener(const TouchEventCallback& callback) { _touchCallback = callback; }

    /// Off by default for plain widgets and layouts; buttons and lists switch it on. The listener
    /// is registered with scene-graph priority while the widget is in the running scene.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    /// On by default: a touch this widget takes does not reach listeners below it.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return _swallowTouches; }
    /// On by default: touches this widget takes are also shown to the nearest widget above it in
    /// the tree (so a list scrolls when the drag starts on a button in it).
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    /// A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    /// True while a touch that began on the widget is over it (and no scrolling list took it over).
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);

    /// Whether a point in world (design) points lies in the content rectangle, edges included.
    virtual bool hitTest(const Vec2& worldPoint) const;
    /// False when a clipping ancestor (a list) hides that point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

    /// World points of the current or last touch.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    /// The nearest ancestor that is a widget, or nullptr; valid while attached.
    Widget* getWidgetParent() const;

    void onEnter() override;
    void onExit() override;

    /// Told by a descendant widget about a touch it took; the default hands it further up.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    Widget() = default;

protected:
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    /// Called when the highlight or the enabled state changes; widgets switch their look here.
    virtual void onPressStateChanged() {}

    /// Whether a touch at `worldPoint` may begin on this widget: enabled, shown, hit, not clipped.
    bool acceptsTouchAt(const Vec2& worldPoint) const;
    void emitTouchEvent(TouchEventType type);

private:
    void registerListener();
    void unregisterListener();
    void propagate(TouchEventType type, Touch* touch);

    TouchEventCallback _touchCallback;
    EventListenerTouchOneByOne* _listener = nullptr;  // retained while registered
    bool _touchEnabled = false;
    bool _swallowTouches = true;
    bool _propagateTouchEvents = true;
    bool _enabled = true;
    bool _highlighted = false;
    int _trackedTouch = -1;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
};

}  // namespace engine::ui
