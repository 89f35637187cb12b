// Per-frame handlers and timers, run by the director once per frame.
// Per-frame handlers run in the order they were scheduled, then timers. Targets are not retained:
// a node unschedules itself when it is cleaned up or destroyed.
// Timers keep rhythm: a firing subtracts the interval and keeps what the frame ran over, so a 2 s
// timer fires every 120 frames at 60 fps and every 60 at 30, and uneven frames do not add up to
// drift. A timer fires at most once per frame; one that fell more than a period behind (a long
// frame) catches up one firing per frame.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = UINT_MAX;

    Scheduler();

    void scheduleUpdate(Ref* target, Callback callback, bool paused);
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    /// `repeat` extra runs after the first (REPEAT_FOREVER for no end); `delay` before the first run.
    /// A timer already scheduled under `key` on `target` only gets the new interval.
    void schedule(Callback callback, Ref* target, float interval, unsigned int repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    /// A paused target keeps its handlers and timers where they stand.
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    /// Runs one frame of `dt` seconds: every live per-frame handler, then every due timer.
    /// Handlers and timers added meanwhile wait for the next frame.
    void update(float dt);

    /// A timer due within this many seconds counts as due: sums of float frame times fall a hair
    /// short of the interval, which must not cost a whole frame.
    static constexpr double kTimeTolerance = 1e-4;

private:
    struct UpdateEntry {
        Ref* target;
        Callback callback;
        bool paused;
        bool removed;
    };
    struct Timer {
        Ref* target;
        std::string key;
        Callback callback;
        double interval;
        double delay;
        double elapsed;  // seconds since the last firing (or the start), overshoot kept
        unsigned int repeat;
        unsigned int timesExecuted;
        bool useDelay;
        bool paused;
        bool removed;
    };

    Timer* findTimer(const std::string& key, const Ref* target);
    const Timer* findTimer(const std::string& key, const Ref* target) const;
    void stepTimer(Timer& timer, float dt);
    void setTargetPaused(const Ref* target, bool paused);
    void collectGarbage();

    // Entries are only marked removed while the lists are walked, and swept afterwards, so that a
    // callback may unschedule anything (itself included) safely. Entries added during the walk go
    // to the pending lists and join after it: the walked lists never grow or move, so callbacks
    // are called in place rather than copied first.
    std::vector<UpdateEntry> _updates;
    std::vector<Timer> _timers;
    std::vector<UpdateEntry> _pendingUpdates;
    std::vector<Timer> _pendingTimers;
    std::vector<Ref*> _pausedTargets;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
