// Steps every running action once per frame. Holds a reference to each action and to its target
// until the action is done or removed, so that a call back may remove its own node from the
// scene and still touch it before returning.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    /// Steps every action of every target that is not paused, in the order they were added.
    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool paused;
        bool removed;
    };
    void markRemoved(Entry& entry);
    void sweep();

    // Removal during update only marks; the sweep afterwards releases, so a call back may stop
    // any action (its own sequence included) safely.
    std::vector<Entry> _entries;
    std::vector<Entry> _released;
    bool _updating = false;
    bool _needsSweep = false;
};

}  // namespace engine
