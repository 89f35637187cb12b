#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() {
    _entries.reserve(256);
    _released.reserve(64);
}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    action->retain();
    target->retain();
    _entries.push_back({action, target, paused, false});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) return;
    entry.removed = true;
    _needsSweep = true;
    // Stopping at once ends a sequence that is stopped from one of its own call backs.
    if (entry.action->getTarget()) entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (Entry& entry : _entries)
        if (entry.action == action) markRemoved(entry);
    if (!_updating) sweep();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (Entry& entry : _entries) {
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
            markRemoved(entry);
            break;
        }
    }
    if (!_updating) sweep();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    for (Entry& entry : _entries)
        if (entry.target == target) markRemoved(entry);
    if (!_updating) sweep();
}

void ActionManager::removeAllActions() {
    for (Entry& entry : _entries) markRemoved(entry);
    if (!_updating) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& entry : _entries)
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) return entry.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [target](const Entry& e) {
        return !e.removed && e.target == target;
    }));
}

void ActionManager::pauseTarget(const Node* target) {
    for (Entry& entry : _entries)
        if (entry.target == target) entry.paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    for (Entry& entry : _entries)
        if (entry.target == target) entry.paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    // Actions added by call backs during this frame start stepping in the next one.
    const size_t count = _entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (_entries[i].removed || _entries[i].paused) continue;
        Action* action = _entries[i].action;
        action->step(dt);
        // Index again: the step may have appended entries and moved the vector.
        if (!_entries[i].removed && action->isDone()) markRemoved(_entries[i]);
    }
    _updating = false;
    sweep();
}

void ActionManager::sweep() {
    if (!_needsSweep) return;
    _needsSweep = false;
    // Release after compacting: a released action may free nodes whose destructors remove more actions.
    // Compact in place, keeping the order in which actions step; the removed entries wait in a
    // reused list, so an action ending costs no allocation.
    std::vector<Entry> released;
    released.swap(_released);
    released.clear();
    size_t kept = 0;
    for (Entry& entry : _entries) {
        if (entry.removed) {
            released.push_back(entry);
        } else {
            _entries[kept++] = entry;
        }
    }
    _entries.resize(kept);
    for (Entry& entry : released) {
        entry.action->release();
        entry.target->release();
    }
    // A release above may have swept again (a destroyed node removes its actions): keep the
    // larger buffer for next time.
    released.clear();
    if (released.capacity() > _released.capacity()) released.swap(_released);
}

}  // namespace engine
