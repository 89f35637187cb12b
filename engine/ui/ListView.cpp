/*
 * Stacks items from top to bottom in an inner container and scrolls by moving that container's y
 * between getTopEndY() and getBottomEndY(). Touches arrive through the list's own listener or
 * through interceptTouchEvent() from a widget inside; both paths lead to beginDrag(), dragTo() and
 * endDrag(). On release, endDrag() may start a spring-back or inertia, which stepAutoScroll()
 * advances while the list is entered. _dragTouch marks the one finger in control, _autoScroll the
 * running motion, and _samples the recent positions that give the release speed.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"

namespace engine::ui {
namespace {
// Ties the schedule() in onEnter() to the unschedule() in onExit().
const char* const kAutoScrollKey = "ListView.autoScroll";
// Past an end the container follows the finger at this fraction of its distance.
constexpr float kOverscrollResistance = 0.5f;
// Inertia: the speed falls by e every this many seconds inside the bounds, much faster past an end.
constexpr float kInertiaTimeConstant = 0.35f;
constexpr float kOverscrollTimeConstant = 0.04f;
// Below this speed (points per second) inertia stops, or past an end the spring-back starts.
constexpr float kStopSpeed = 20.f;
// Caps the release speed in both directions. At the cap, inertia covers roughly 5000 * 0.35 = 1750
// points if it meets no end.
constexpr float kMaxSpeed = 5000.f;
// Only finger motion of the last tenth of a second counts toward the release speed.
constexpr double kVelocityWindow = 0.1;

float easeOut(float t) {
    // Fast at first, slow at the finish: t = 0.5 already gives 1 - 0.125 = 0.875 of the way.
    float u = 1.f - t;
    return 1.f - u * u * u;
}
}  // namespace

ListView* ListView::create() { return createWithInit<ListView>(); }

bool ListView::init() {
    if (!Layout::init()) return false;
    // The container must exist before doLayout() runs; until then setContentSize() only stores the
    // size.
    _innerContainer = Layout::create();
    addChild(_innerContainer);
    setClippingEnabled(true);
    setTouchEnabled(true);
    doLayout();
    return true;
}

ListView::~ListView() {
    dropDragTouch();
    for (Node* item : _items) item->release();
}

// ---- items ----

bool ListView::insertItem(Node* item, size_t index) {
    // `index` must be at most _items.size(); both callers see to that.
    if (!item) {
        ENGINE_LOG_ERROR("ListView: a null item was not added");
        return false;
    }
    if (item->getParent()) {
        ENGINE_LOG_ERROR("ListView: an item that already has a parent was not added");
        return false;
    }
    // The list's own reference, given back by detachItem() or the destructor. It keeps the pointer
    // in _items valid even when other code takes the item out of the container, so doLayout() can
    // still ask for its parent.
    item->retain();
    _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    _innerContainer->addChild(item);
    doLayout();
    return true;
}

void ListView::pushBackCustomItem(Node* item) { insertItem(item, _items.size()); }

void ListView::insertCustomItem(Node* item, ssize_t index) {
    size_t at = _items.size();
    // An index equal to the item count is valid and appends. With 5 items, 5 passes quietly, while
    // 6 or -1 logs a warning and appends as well.
    if (index < 0 || static_cast<size_t>(index) > _items.size()) {
        ENGINE_LOG_WARNING("ListView: item index %zd is outside 0..%zu; appending", index, _items.size());
    } else {
        at = static_cast<size_t>(index);
    }
    insertItem(item, at);
}

void ListView::detachItem(size_t index) {
    // Does no layout, so removeAllItems() and doLayout() can call it in a loop; the index must be
    // valid. The parent is checked because the item may already have been moved elsewhere, and the
    // release comes last because it may destroy the item.
    Node* item = _items[index];
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
    if (item->getParent() == _innerContainer) _innerContainer->removeChild(item);
    item->release();
}

void ListView::removeItem(ssize_t index) {
    // Unlike insertion, an index equal to the item count is refused here.
    if (index < 0 || static_cast<size_t>(index) >= _items.size()) {
        ENGINE_LOG_WARNING("ListView: no item at index %zd to remove", index);
        return;
    }
    detachItem(static_cast<size_t>(index));
    doLayout();
}

void ListView::removeLastItem() {
    if (!_items.empty()) removeItem(static_cast<ssize_t>(_items.size()) - 1);
}

void ListView::removeAllItems() {
    while (!_items.empty()) detachItem(_items.size() - 1);
    // One layout after the loop is enough for the whole removal.
    doLayout();
}

Node* ListView::getItem(ssize_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= _items.size()) return nullptr;
    return _items[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(const Node* item) const {
    // Compares pointers only, so a null or foreign item gives -1.
    auto found = std::find(_items.begin(), _items.end(), item);
    return found == _items.end() ? -1 : found - _items.begin();
}

void ListView::setItemsMargin(float margin) {
    _itemsMargin = margin;
    doLayout();
}

void ListView::setGravity(Gravity gravity) {
    _gravity = gravity;
    doLayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // Called by the base's init before the container exists.
    if (_innerContainer) doLayout();
}

void ListView::doLayout() {
    // Sizes the container to its items, stacks them downwards and restores the scroll distance.
    // For a list 300 high with three items of 200 and a margin of 10, the total is 620 and the
    // items' bottoms land at 420, 210 and 0.
    if (!_innerContainer) return;
    // Items taken out of the container behind the list's back are no longer items.
    for (size_t i = _items.size(); i-- > 0;)
        if (_items[i]->getParent() != _innerContainer) detachItem(i);

    const Size& listSize = getContentSize();
    float total = 0.f;
    for (Node* item : _items) total += item->getBoundingBox().size.height;
    // n items have n - 1 gaps. The empty check matters because size() is unsigned and 0 - 1 would
    // wrap to a huge number.
    if (!_items.empty()) total += _itemsMargin * static_cast<float>(_items.size() - 1);

    // A copy, not a reference: setContentSize() below overwrites the container's size, and the old
    // height is needed afterwards.
    const Size oldSize = _innerContainer->getContentSize();
    const float oldY = _innerContainer->getPositionY();
    // At least as high as the list, so that a few short items hang from the top instead of resting
    // at the bottom.
    const float innerHeight = std::max(listSize.height, total);
    _innerContainer->setContentSize(Size(listSize.width, innerHeight));

    float top = innerHeight;
    for (Node* item : _items) {
        Rect box = item->getBoundingBox();
        float x = 0.f;
        if (_gravity == Gravity::RIGHT) x = listSize.width - box.size.width;
        if (_gravity == Gravity::CENTER_HORIZONTAL) x = (listSize.width - box.size.width) / 2;
        const float bottom = top - box.size.height;
        // Moves the item so that its bounding box's corner lands there, whatever its anchor.
        item->setPosition(item->getPosition() + Vec2(x - box.getMinX(), bottom - box.getMinY()));
        top = bottom - _itemsMargin;
    }

    // Keep the distance scrolled from the top; a resting list stays within its new bounds.
    const float scrolledFromTop = oldY - (_laidOutListHeight - oldSize.height);
    // Updated only after the distance is computed, which needs the list height of the previous
    // layout. Example: list 300, container 1000 at y -600 is 100 from the top; when the container
    // grows to 1200, y becomes -900 + 100 = -800.
    _laidOutListHeight = listSize.height;
    float y = (listSize.height - innerHeight) + scrolledFromTop;
    // A drag or a running scroll may rightly be past an end, so clamping here would make it jump.
    if (!isDragging() && !isAutoScrolling()) y = clampY(y);
    _innerContainer->setPosition(Vec2(0.f, y));
}

// ---- positions ----

Vec2 ListView::getInnerContainerPosition() const { return _innerContainer->getPosition(); }

void ListView::setInnerContainerPosition(const Vec2& position) {
    // Stops a running scroll, which would otherwise move the container again on its next step. The
    // position itself is not clamped.
    _autoScroll = AutoScroll::NONE;
    _innerContainer->setPosition(position);
}

const Size& ListView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }

float ListView::getTopEndY() const {
    // The lowest y of the range: a list of 300 over a container of 1000 gives -700. When the items
    // fit, it is 0.
    return getContentSize().height - _innerContainer->getContentSize().height;
}

float ListView::clampY(float y) const { return std::min(getBottomEndY(), std::max(getTopEndY(), y)); }

// Leaves _autoScroll alone, so the scroll steps can use it without stopping themselves.
void ListView::setContainerY(float y) { _innerContainer->setPosition(Vec2(_innerContainer->getPositionX(), y)); }

void ListView::jumpToTop() {
    _autoScroll = AutoScroll::NONE;
    setContainerY(getTopEndY());
}

void ListView::jumpToBottom() {
    _autoScroll = AutoScroll::NONE;
    setContainerY(getBottomEndY());
}

void ListView::scrollToTop(float seconds) { startTween(getTopEndY(), seconds); }

void ListView::scrollToBottom(float seconds) { startTween(getBottomEndY(), seconds); }

void ListView::startTween(float targetY, float seconds) {
    // Zero or negative time jumps at once, which also keeps stepAutoScroll() from dividing by
    // zero.
    if (seconds <= 0.f) {
        _autoScroll = AutoScroll::NONE;
        setContainerY(targetY);
        return;
    }
    _autoScroll = AutoScroll::TWEEN;
    // Starts from wherever the container is now, even past an end; that is how the spring-back
    // works.
    _tweenFrom = _innerContainer->getPositionY();
    _tweenTo = targetY;
    _tweenSeconds = seconds;
    _tweenElapsed = 0.f;
}

void ListView::setTouchEnabled(bool enabled) {
    Layout::setTouchEnabled(enabled);
    // A drag in progress is finished as if the finger had lifted, so the list does not stay stuck
    // past an end.
    if (!enabled && isDragging()) endDrag();
}

void ListView::setEnabled(bool enabled) {
    Layout::setEnabled(enabled);
    if (!enabled && isDragging()) endDrag();
}

// ---- life ----

void ListView::onEnter() {
    Layout::onEnter();
    schedule([this](float dt) { stepAutoScroll(dt); }, 0.f, kAutoScrollKey);
}

void ListView::onExit() {
    unschedule(kAutoScrollKey);
    // Not endDrag(), which could start a new spring-back or inertia while the list is leaving.
    dropDragTouch();
    _samples.clear();
    if (isAutoScrolling()) {
        // Leaving mid-scroll: rest at the nearest end rather than past it.
        _autoScroll = AutoScroll::NONE;
        setContainerY(clampY(_innerContainer->getPositionY()));
    }
    Layout::onExit();
}

double ListView::now() {
    // Time counted in frames, not wall-clock time: 120 frames at 1/60 s are 2 s. Calls within one
    // frame return the same value, which endDrag() has to allow for.
    Director* director = Director::getInstance();
    return static_cast<double>(director->getTotalFrames()) * director->getAnimationInterval();
}

void ListView::stepAutoScroll(float dt) {
    if (_autoScroll == AutoScroll::TWEEN) {
        _tweenElapsed += dt;
        const float t = std::min(1.f, _tweenElapsed / _tweenSeconds);
        // The last step sets the target itself, so no rounding error remains.
        setContainerY(t >= 1.f ? _tweenTo : _tweenFrom + (_tweenTo - _tweenFrom) * easeOut(t));
        if (t >= 1.f) _autoScroll = AutoScroll::NONE;
        return;
    }
    if (_autoScroll != AutoScroll::INERTIA) return;
    const float y = _innerContainer->getPositionY() + _velocity * dt;
    const float end = clampY(y);
    // Exact comparison is right here, since clampY() returns y unchanged when it is inside the
    // bounds.
    if (y == end) {
        setContainerY(y);
        // The factor depends on dt, so two steps of 1/60 s slow the list as much as one of 1/30 s.
        _velocity *= std::exp(-dt / kInertiaTimeConstant);
        if (std::fabs(_velocity) < kStopSpeed) _autoScroll = AutoScroll::NONE;
        return;
    }
    if (!_bounceEnabled) {
        setContainerY(end);
        _autoScroll = AutoScroll::NONE;
        return;
    }
    // Past an end: brake hard, then spring back; never further than half the list's height.
    const float limit = getContentSize().height / 2;
    setContainerY(std::min(end + limit, std::max(end - limit, y)));
    _velocity *= std::exp(-dt / kOverscrollTimeConstant);
    // Tests the unclamped y, so reaching the limit starts the spring-back even at high speed. The
    // tween then begins at the clamped position set above.
    if (std::fabs(_velocity) < kStopSpeed || std::fabs(y - end) >= limit) startTween(end, BOUNCE_BACK_SECONDS);
}

// ---- dragging ----

float ListView::draggedY(float y, float dy) const {
    // With the bottom end at 0, y = -10 and dy = 30 aim at 20: the first 10 points count fully,
    // the other 20 by half, giving 10. Moves back toward the bounds are not slowed.
    const float target = y + dy;
    if (!_bounceEnabled) return clampY(target);
    const float low = getTopEndY();
    const float high = getBottomEndY();
    // Only the part of the move that lies past an end is slowed down.
    if (dy > 0.f && target > high) return std::max(y, high) + (target - std::max(y, high)) * kOverscrollResistance;
    if (dy < 0.f && target < low) return std::min(y, low) + (target - std::min(y, low)) * kOverscrollResistance;
    return target;
}

void ListView::dropDragTouch() {
    if (_dragTouch) _dragTouch->release();
    _dragTouch = nullptr;
}

void ListView::beginDrag(Touch* touch) {
    // Retained before the old touch is dropped, so the object survives even if both are the same.
    // A new finger replaces the previous one, whose later events no longer match _dragTouch.
    touch->retain();
    dropDragTouch();
    _dragTouch = touch;
    _dragStart = touch->getLocation();
    _dragPastThreshold = false;
    // The finger catches a list that is still moving.
    _autoScroll = AutoScroll::NONE;
    _samples.clear();
    _samples.push_back({now(), _innerContainer->getPositionY()});
}

void ListView::dragTo(Touch* touch) {
    // Once set, this stays set until the next beginDrag(), even if the finger returns to its
    // start.
    if (touch->getLocation().distance(_dragStart) > CHILD_CANCEL_DISTANCE) _dragPastThreshold = true;
    // Both points are converted to the list's own space, so the container keeps pace with the
    // finger when the list is scaled or rotated.
    const float dy = convertToNodeSpace(touch->getLocation()).y - convertToNodeSpace(touch->getPreviousLocation()).y;
    const float y = draggedY(_innerContainer->getPositionY(), dy);
    setContainerY(y);
    const double time = now();
    _samples.push_back({time, y});
    while (_samples.size() > 2 && _samples.front().time < time - kVelocityWindow) _samples.pop_front();
}

void ListView::endDrag() {
    dropDragTouch();
    const float y = _innerContainer->getPositionY();
    const float end = clampY(y);
    // Released past an end: spring back and ignore the finger's speed.
    if (y != end) {
        startTween(end, BOUNCE_BACK_SECONDS);
        _samples.clear();
        return;
    }
    // The speed over the recent samples; a finger that rested before lifting gives none.
    const double time = now();
    float velocity = 0.f;
    for (const Sample& sample : _samples) {
        // Takes the oldest sample inside the window. Samples of the current frame are skipped, as
        // their time difference is zero. A sample 0.08 s old at y -200 and a release at -160 give
        // 40 / 0.08 = 500 points per second.
        if (sample.time >= time - kVelocityWindow && sample.time < time) {
            velocity = static_cast<float>((y - sample.y) / (time - sample.time));
            break;
        }
    }
    _samples.clear();
    if (_inertiaEnabled && std::fabs(velocity) >= kStopSpeed) {
        _autoScroll = AutoScroll::INERTIA;
        _velocity = std::max(-kMaxSpeed, std::min(kMaxSpeed, velocity));
    }
}

// ---- touches: the list's own listener ----

bool ListView::onTouchBegan(Touch* touch, Event* event) {
    // This very touch may already drag the list through a widget inside that took it first.
    if (touch == _dragTouch) return false;
    if (!Layout::onTouchBegan(touch, event)) return false;
    beginDrag(touch);
    return true;
}

void ListView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (touch == _dragTouch) dragTo(touch);
}

void ListView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (touch == _dragTouch) endDrag();
}

void ListView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (touch == _dragTouch) endDrag();
}

// ---- touches taken by a widget inside ----

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    switch (type) {
        case TouchEventType::BEGAN:
            // A touch already dragging the list is not begun again, which would reset its start
            // point and samples.
            if (touch != _dragTouch && acceptsTouchAt(touch->getLocation())) beginDrag(touch);
            break;
        case TouchEventType::MOVED:
            if (touch != _dragTouch) break;
            dragTo(touch);
            // Once the finger has dragged the list, the widget under it no longer counts as pressed.
            if (_dragPastThreshold) sender->setHighlighted(false);
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            if (touch != _dragTouch) break;
            // Checked again at the release point, since the finger may have moved on after the
            // last MOVED. This and the highlight must be settled before endDrag() gives up the
            // touch.
            if (touch->getLocation().distance(_dragStart) > CHILD_CANCEL_DISTANCE) _dragPastThreshold = true;
            if (_dragPastThreshold) sender->setHighlighted(false);
            endDrag();
            break;
    }
}

}  // namespace engine::ui
