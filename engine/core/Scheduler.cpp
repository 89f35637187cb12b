#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler() {
    _updates.reserve(256);
    _timers.reserve(256);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

void Scheduler::scheduleUpdate(Ref* target, Callback callback, bool paused) {
    for (UpdateEntry& entry : _updates) {
        if (entry.target == target && !entry.removed) {
            entry.callback = std::move(callback);
            return;
        }
    }
    _updates.push_back({target, std::move(callback), paused || isTargetPaused(target), false});
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (UpdateEntry& entry : _updates) {
        if (entry.target == target && !entry.removed) {
            entry.removed = true;
            _needsSweep = true;
        }
    }
    if (!_updating) collectGarbage();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    return std::any_of(_updates.begin(), _updates.end(),
                       [target](const UpdateEntry& e) { return e.target == target && !e.removed; });
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Ref* target) {
    for (Timer& timer : _timers)
        if (timer.target == target && !timer.removed && timer.key == key) return &timer;
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const std::string& key, const Ref* target) const {
    for (const Timer& timer : _timers)
        if (timer.target == target && !timer.removed && timer.key == key) return &timer;
    return nullptr;
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned int repeat, float delay, bool paused,
                         const std::string& key) {
    if (Timer* existing = findTimer(key, target)) {
        // Re-scheduling keeps the pending delay and count: only the interval changes.
        existing->interval = interval;
        return;
    }
    _timers.push_back({target, key, std::move(callback), interval, delay, 0.f, repeat, 0, delay > 0.f,
                       paused || isTargetPaused(target), false});
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* timer = findTimer(key, target)) {
        timer->removed = true;
        _needsSweep = true;
        if (!_updating) collectGarbage();
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const { return findTimer(key, target) != nullptr; }

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (UpdateEntry& entry : _updates)
        if (entry.target == target) entry.removed = true;
    for (Timer& timer : _timers)
        if (timer.target == target) timer.removed = true;
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    _needsSweep = true;
    if (!_updating) collectGarbage();
}

void Scheduler::unscheduleAll() {
    for (UpdateEntry& entry : _updates) entry.removed = true;
    for (Timer& timer : _timers) timer.removed = true;
    _pausedTargets.clear();
    _needsSweep = true;
    if (!_updating) collectGarbage();
}

void Scheduler::pauseTarget(Ref* target) {
    if (!isTargetPaused(target)) _pausedTargets.push_back(target);
    for (UpdateEntry& entry : _updates)
        if (entry.target == target) entry.paused = true;
    for (Timer& timer : _timers)
        if (timer.target == target) timer.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    for (UpdateEntry& entry : _updates)
        if (entry.target == target) entry.paused = false;
    for (Timer& timer : _timers)
        if (timer.target == target) timer.paused = false;
}

void Scheduler::stepTimer(Timer& timer, float dt) {
    timer.elapsed += dt;
    if (timer.useDelay) {
        if (timer.elapsed < timer.delay) return;
        timer.elapsed -= timer.delay;
        timer.useDelay = false;
    } else if (timer.elapsed < timer.interval) {
        return;
    } else {
        timer.elapsed = 0.f;
    }
    // The callback may unschedule or re-schedule anything; copy what we need first.
    Callback callback = timer.callback;
    unsigned int runs = ++timer.timesExecuted;
    bool last = timer.repeat != REPEAT_FOREVER && runs > timer.repeat;
    if (last) {
        timer.removed = true;
        _needsSweep = true;
    }
    callback(dt);
}

void Scheduler::update(float dt) {
    _updating = true;
    // Entries added during this frame are appended and not run until the next one.
    const size_t updateCount = _updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry& entry = _updates[i];
        if (entry.removed || entry.paused) continue;
        // Copy: the callback may schedule more handlers and reallocate the vector.
        Callback callback = entry.callback;
        callback(dt);
    }
    const size_t timerCount = _timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        if (_timers[i].removed || _timers[i].paused) continue;
        stepTimer(_timers[i], dt);
    }
    _updating = false;
    collectGarbage();
}

void Scheduler::collectGarbage() {
    if (!_needsSweep) return;
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& e) { return e.removed; }),
                   _updates.end());
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const Timer& t) { return t.removed; }),
                  _timers.end());
    _needsSweep = false;
}

}  // namespace engine
