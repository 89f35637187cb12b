/*
 * Keeps per-frame callbacks and keyed timers in lists that update() walks. Adding and removing
 * depend on _updating: outside a frame they change the lists at once, while during one new entries
 * wait in the pending lists and removed ones are just marked. The end of update() merges the
 * pending entries and sweeps the marked ones, with _needsSweep telling whether there is anything
 * to sweep. A pause is kept both as a flag on the entries and in _pausedTargets, so that entries
 * scheduled later start paused as well.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler() {
    _updates.reserve(256);
    _timers.reserve(256);
    _pendingUpdates.reserve(64);
    _pendingTimers.reserve(64);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

// Keeps one live handler per target. When one exists it is replaced, and the replacement takes
// over its paused state; the `paused` argument counts just for a target without a handler.
void Scheduler::scheduleUpdate(Ref* target, Callback callback, bool paused) {
    for (std::vector<UpdateEntry>* list : {&_updates, &_pendingUpdates}) {
        for (UpdateEntry& entry : *list) {
            if (entry.target != target || entry.removed) continue;
            if (!_updating || list == &_pendingUpdates) {
                // Nothing is running this callback, so it can be swapped in place and the handler
                // keeps its position in the run order.
                entry.callback = std::move(callback);
                return;
            }
            // The entry's callback may be the one running: retire it and add the new one.
            entry.removed = true;
            _needsSweep = true;
            // The replacement first runs in the next frame, behind the handlers already in the
            // list. `entry` lies in _updates here, so growing the pending list does not disturb
            // it, and returning at once ends the walk over both lists.
            _pendingUpdates.push_back({target, std::move(callback), entry.paused, false});
            return;
        }
    }
    UpdateEntry entry{target, std::move(callback), paused || isTargetPaused(target), false};
    (_updating ? _pendingUpdates : _updates).push_back(std::move(entry));
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (std::vector<UpdateEntry>* list : {&_updates, &_pendingUpdates}) {
        for (UpdateEntry& entry : *list) {
            if (entry.target == target && !entry.removed) {
                entry.removed = true;
                _needsSweep = true;
            }
        }
    }
    if (!_updating) collectGarbage();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    auto scheduled = [target](const UpdateEntry& e) { return e.target == target && !e.removed; };
    return std::any_of(_updates.begin(), _updates.end(), scheduled) ||
           std::any_of(_pendingUpdates.begin(), _pendingUpdates.end(), scheduled);
}

// Skips timers marked removed, so a key unscheduled during a frame can be scheduled afresh in that
// same frame. The result points into a vector: it must not be used after a timer is added or the
// lists are swept.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Ref* target) {
    for (std::vector<Timer>* list : {&_timers, &_pendingTimers})
        for (Timer& timer : *list)
            if (timer.target == target && !timer.removed && timer.key == key) return &timer;
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Ref* target) const {
    return const_cast<Scheduler*>(this)->findTimer(key, target);
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned int repeat, float delay, bool paused,
                         const std::string& key) {
    // For a key still live on this target, the new callback, repeat count, delay and paused flag
    // are all dropped. Unschedule the key first to replace them.
    if (Timer* existing = findTimer(key, target)) {
        // Re-scheduling keeps the pending delay and count: only the interval changes.
        existing->interval = interval;
        return;
    }
    Timer timer{target,     key, std::move(callback), interval, delay, 0.0, repeat, 0, delay > 0.f,
                paused || isTargetPaused(target), false};
    (_updating ? _pendingTimers : _timers).push_back(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* timer = findTimer(key, target)) {
        timer->removed = true;
        _needsSweep = true;
        // The sweep may erase the timer just found, so the pointer is not touched after this.
        if (!_updating) collectGarbage();
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const { return findTimer(key, target) != nullptr; }

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (std::vector<UpdateEntry>* list : {&_updates, &_pendingUpdates})
        for (UpdateEntry& entry : *list)
            if (entry.target == target) entry.removed = true;
    for (std::vector<Timer>* list : {&_timers, &_pendingTimers})
        for (Timer& timer : *list)
            if (timer.target == target) timer.removed = true;
    // Forgetting the pause too means that entries scheduled later for this target start running
    // unless their `paused` argument says otherwise, and that no pointer to a destroyed target
    // stays behind here.
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    _needsSweep = true;
    if (!_updating) collectGarbage();
}

void Scheduler::unscheduleAll() {
    for (std::vector<UpdateEntry>* list : {&_updates, &_pendingUpdates})
        for (UpdateEntry& entry : *list) entry.removed = true;
    for (std::vector<Timer>* list : {&_timers, &_pendingTimers})
        for (Timer& timer : *list) timer.removed = true;
    _pausedTargets.clear();
    _needsSweep = true;
    if (!_updating) collectGarbage();
}

void Scheduler::pauseTarget(Ref* target) {
    if (!isTargetPaused(target)) _pausedTargets.push_back(target);
    setTargetPaused(target, true);
}

void Scheduler::resumeTarget(Ref* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    setTargetPaused(target, false);
}

// Writes the flag over whatever the entries were scheduled with, so resuming also starts those
// added with `paused` set. During a frame it takes effect at once for entries the walk has not
// reached.
void Scheduler::setTargetPaused(const Ref* target, bool paused) {
    for (std::vector<UpdateEntry>* list : {&_updates, &_pendingUpdates})
        for (UpdateEntry& entry : *list)
            if (entry.target == target) entry.paused = paused;
    for (std::vector<Timer>* list : {&_timers, &_pendingTimers})
        for (Timer& timer : *list)
            if (timer.target == target) timer.paused = paused;
}

// Adds the frame time and fires at most once. The first wait is the delay if one was given,
// otherwise a full interval; later waits are intervals. The callback receives the frame's dt, not
// the time since its last firing.
void Scheduler::stepTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    const double due = timer.useDelay ? timer.delay : timer.interval;
    // With an interval of 1, an elapsed 0.99995 already fires; the clamp below then turns the
    // slightly negative remainder into 0. An elapsed 1.2 fires and leaves 0.2 towards the next
    // firing.
    if (timer.elapsed + kTimeTolerance < due) return;
    timer.useDelay = false;
    // Keep the overshoot; a zero interval (every frame) has none to keep.
    timer.elapsed = due > 0.0 ? std::max(0.0, timer.elapsed - due) : 0.0;
    unsigned int runs = ++timer.timesExecuted;
    // With a repeat of 2, runs 1 and 2 pass and run 3 exceeds it, giving three firings in all. The
    // mark is set before the callback, so a callback in its last run can schedule the same key
    // again and get a new timer.
    if (timer.repeat != REPEAT_FOREVER && runs > timer.repeat) {
        timer.removed = true;
        _needsSweep = true;
    }
    // In place: the walked list does not move while callbacks run (see the pending lists), and a
    // callback that unschedules its own timer only marks it.
    timer.callback(dt);
}

void Scheduler::update(float dt) {
    _updating = true;
    // Entries added during this frame are appended and not run until the next one.
    const size_t updateCount = _updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry& entry = _updates[i];
        // Tested right before the call, because an earlier callback in this frame may have removed
        // or paused this entry.
        if (entry.removed || entry.paused) continue;
        entry.callback(dt);
    }
    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        // A paused timer is not stepped, so its elapsed time stands still and it resumes with the
        // same wait left.
        if (_timers[i].removed || _timers[i].paused) continue;
        stepTimer(_timers[i], dt);
    }
    _updating = false;
    if (!_pendingUpdates.empty() || !_pendingTimers.empty()) {
        for (UpdateEntry& entry : _pendingUpdates) _updates.push_back(std::move(entry));
        for (Timer& timer : _pendingTimers) _timers.push_back(std::move(timer));
        _pendingUpdates.clear();
        _pendingTimers.clear();
    }
    // Has to follow the merge: the sweep looks through the main lists alone, and a pending entry
    // may have been marked removed before it ever ran.
    collectGarbage();
}

void Scheduler::collectGarbage() {
    if (!_needsSweep) return;
    // Erasing destroys the callbacks and shifts the entries behind them, so this must not happen
    // while update() walks the lists. remove_if keeps the survivors in order, which is their run
    // order.
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& e) { return e.removed; }),
                   _updates.end());
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
                  _timers.end());
    _needsSweep = false;
}

}  // namespace engine
