// A vertical list: items (usually Layouts) stacked top-down in an inner container that the finger
// drags. The container stays within its bounds, or with bounce on, follows the finger past an end
// at half speed and springs back on release; a release with speed keeps scrolling (inertia).
// Drawing and touches of what lies outside the list's rectangle are clipped.
#pragma once

#include <sys/types.h>

#include <deque>
#include <vector>

#include "engine/ui/Layout.h"

namespace engine::ui {

class ListView : public Layout {
public:
    /// Where an item narrower than the list sits across it.
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL };

    /// Touch on, clipping on, bounce off, inertia on, margin 0, anchor (0, 0), size zero.
    static ListView* create();
    bool init() override;
    ~ListView() override;

    // ---- items. The list retains its items; they are children of the inner container. ----
    /// Appends `item` below the last one. Null, or an item that already has a parent, is refused
    /// with a log line.
    void pushBackCustomItem(Node* item);
    /// Inserts `item` before the item at `index`; an index past the end (or negative) is logged
    /// and the item appended.
    void insertCustomItem(Node* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    /// nullptr when `index` is out of range.
    Node* getItem(ssize_t index) const;
    /// Items in list order, top first; the pointers live as long as the items stay in the list.
    const std::vector<Node*>& getItems() const { return _items; }
    /// -1 when `item` is not in the list.
    ssize_t getIndex(const Node* item) const;
    /// Points between neighbouring items.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    /// Places the items again (after an item changed its size); adding and removing do it already.
    /// The distance scrolled from the top is kept.
    void doLayout();

    // ---- scrolling ----
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaEnabled; }
    /// Shows the first item at the top, at once.
    void jumpToTop();
    /// Shows the last item at the bottom, at once.
    void jumpToBottom();
    /// The same over `seconds`, eased out.
    void scrollToTop(float seconds);
    void scrollToBottom(float seconds);
    /// A finger is dragging the list.
    bool isDragging() const { return _dragTouch != nullptr; }
    /// Inertia, a spring-back or a timed scroll is moving the list.
    bool isAutoScrolling() const { return _autoScroll != AutoScroll::NONE; }

    /// The node that holds the items, placed by its lower-left corner in the list's points; its
    /// width is the list's, its height the items' total or the list's, whichever is larger.
    /// Owned by the list.
    Layout* getInnerContainer() const { return _innerContainer; }
    Vec2 getInnerContainerPosition() const;
    /// Moves the container as given, without keeping it within bounds (stops any auto-scroll).
    void setInnerContainerPosition(const Vec2& position);
    const Size& getInnerContainerSize() const;
    /// The container's y when the first item is at the top (the lowest it rests at), in points.
    float getTopEndY() const;
    /// The container's y when the last item is at the bottom (the highest it rests at): 0.
    float getBottomEndY() const { return 0.f; }

    void setContentSize(const Size& size) override;
    /// Switching touches off or disabling the list ends a drag in progress (as a release).
    void setTouchEnabled(bool enabled) override;
    void setEnabled(bool enabled) override;
    void onEnter() override;
    void onExit() override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    ListView() = default;

    /// Points the finger must move before a drag takes the touch from a widget inside the list.
    static constexpr float CHILD_CANCEL_DISTANCE = 10.f;
    /// Seconds a spring-back to an end takes.
    static constexpr float BOUNCE_BACK_SECONDS = 0.3f;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    enum class AutoScroll { NONE, INERTIA, TWEEN };

    bool insertItem(Node* item, size_t index);
    void detachItem(size_t index);
    void beginDrag(Touch* touch);
    void dragTo(Touch* touch);
    void endDrag();
    void dropDragTouch();
    /// The container's y after the finger moved it by `dy` points from `y`.
    float draggedY(float y, float dy) const;
    float clampY(float y) const;
    void setContainerY(float y);
    void startTween(float targetY, float seconds);
    void stepAutoScroll(float dt);
    static double now();

    Layout* _innerContainer = nullptr;  // a child
    std::vector<Node*> _items;          // retained
    float _itemsMargin = 0.f;
    Gravity _gravity = Gravity::LEFT;
    bool _bounceEnabled = false;
    bool _inertiaEnabled = true;
    float _laidOutListHeight = 0.f;  // the list's height at the last layout

    // The touch dragging the list, retained so that its address cannot come back as a new touch:
    // a drag whose end never arrived (its widget left mid-touch) is taken over by the next touch.
    Touch* _dragTouch = nullptr;
    Vec2 _dragStart;              // world points
    bool _dragPastThreshold = false;
    struct Sample {
        double time;  // seconds of game time
        float y;
    };
    std::deque<Sample> _samples;  // recent container positions while dragging

    AutoScroll _autoScroll = AutoScroll::NONE;
    float _velocity = 0.f;  // points per second, inertia
    float _tweenFrom = 0.f;
    float _tweenTo = 0.f;
    float _tweenSeconds = 0.f;
    float _tweenElapsed = 0.f;
};

}  // namespace engine::ui
