/*
 * Records which sources hold which actions, as a list of pairs in the order they were pressed. An
 * action counts as held until its last source lets go. Presses also set a per-frame flag, so one
 * pressed and released between two beginFrame() calls still shows in isActive().
 */
#include "engine/input/Controls.h"

#include <algorithm>

namespace engine {

Controls* Controls::getInstance() {
    static Controls instance;
    return &instance;
}

void Controls::press(InputAction action, int source) {
    // A repeated press from the same source changes nothing and notifies nobody.
    for (const Hold& hold : holds)
        if (hold.action == action && hold.source == source) return;
    // Read before the new hold is added, since afterwards it would be true every time;
    // pressHandler runs just for the first source.
    bool wasHeld = isHeld(action);
    holds.push_back({action, source});
    pressedThisFrame[static_cast<size_t>(action)] = true;
    if (observer) observer(action, source, true);
    if (!wasHeld && pressHandler) pressHandler(action);
}

void Controls::release(InputAction action, int source) {
    for (size_t i = 0; i < holds.size(); ++i)
        if (holds[i].action == action && holds[i].source == source) return releaseAt(i);
}

void Controls::releaseAt(size_t index) {
    // Copied because the erase destroys the element; the observer then sees the list without it.
    Hold hold = holds[index];
    holds.erase(holds.begin() + static_cast<std::ptrdiff_t>(index));
    if (observer) observer(hold.action, hold.source, false);
}

void Controls::releaseSource(int source) {
    // Walks backwards, so an erase shifts just the entries already looked at.
    for (size_t i = holds.size(); i-- > 0;)
        if (holds[i].source == source) releaseAt(i);
}

void Controls::releaseAll() {
    while (!holds.empty()) releaseAt(holds.size() - 1);
    pressedThisFrame.fill(false);
}

bool Controls::isHeld(InputAction action) const {
    return std::any_of(holds.begin(), holds.end(), [action](const Hold& hold) { return hold.action == action; });
}

bool Controls::isActive(InputAction action) const { return pressedThisFrame[static_cast<size_t>(action)] || isHeld(action); }

bool Controls::getDirection(InputAction& direction) const {
    // Newest first: with two directions held the later one wins, and releasing it brings back the
    // earlier. `direction` is left untouched when none is held.
    for (auto it = holds.rbegin(); it != holds.rend(); ++it) {
        if (isDirection(it->action)) {
            direction = it->action;
            return true;
        }
    }
    return false;
}

// Gives the source's oldest hold that is still down.
bool Controls::heldBy(int source, InputAction& action) const {
    for (const Hold& hold : holds) {
        if (hold.source == source) {
            action = hold.action;
            return true;
        }
    }
    return false;
}

void Controls::beginFrame() { pressedThisFrame.fill(false); }

}  // namespace engine
