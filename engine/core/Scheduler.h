// Per-frame handlers and timers, run by the director once per frame.
// Per-frame handlers run in the order they were scheduled, then timers. Targets are not retained:
// a node unschedules itself when it is cleaned up or destroyed.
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

    /// Runs one frame: every live per-frame handler, then every due timer.
    void update(float dt);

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
        float interval;
        float delay;
        float elapsed;
        unsigned int repeat;
        unsigned int timesExecuted;
        bool useDelay;
        bool paused;
        bool removed;
    };

    Timer* findTimer(const std::string& key, const Ref* target);
    const Timer* findTimer(const std::string& key, const Ref* target) const;
    void stepTimer(Timer& timer, float dt);
    void collectGarbage();

    // Entries are only marked removed while the lists are walked, and swept afterwards, so that a
    // callback may unschedule anything (itself included) safely.
    std::vector<UpdateEntry> _updates;
    std::vector<Timer> _timers;
    std::vector<Ref*> _pausedTargets;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
