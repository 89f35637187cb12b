// The player's controls as actions, apart from what produces them: keys, gamepad buttons and the
// stick (through SdlInput), recorded input and tests all press and release the same actions. Held
// state lives here rather than in a scene, so a key held through a scene change acts on the first
// frame the new scene looks. The game polls the held directions and fire in its per-frame
// handlers; one-shot actions (pause, sound, back, fullscreen) go to a host-installed handler.
#pragma once

#include <array>
#include <functional>
#include <vector>

namespace engine {

enum class InputAction { UP, RIGHT, DOWN, LEFT, FIRE, PAUSE, SOUND, BACK, FULLSCREEN };

class Controls {
public:
    static constexpr int kActionCount = 9;
    /// Called once per press of an action that no source held before (not for repeats).
    using PressHandler = std::function<void(InputAction)>;
    /// Every change of a source's hold, for recording: `down` false on a release.
    using Observer = std::function<void(InputAction, int source, bool down)>;

    static Controls* getInstance();

    /// `source` names what holds the action (a keycode, a gamepad button, ...): the action stays
    /// held while any source holds it. A press by a source already holding it changes nothing.
    void press(InputAction action, int source);
    void release(InputAction action, int source);
    /// Releases whatever `source` holds (a gamepad went away).
    void releaseSource(int source);
    /// Releases everything (focus lost, a new session); installed handlers stay.
    void releaseAll();

    bool isHeld(InputAction action) const;
    /// Held now, or pressed since the last beginFrame: a tap shorter than a frame still counts once.
    bool isActive(InputAction action) const;
    /// The direction held most recently among those still held; false when none is.
    bool getDirection(InputAction& direction) const;
    /// What `source` holds, if anything (the stick's current direction).
    bool heldBy(int source, InputAction& action) const;
    static bool isDirection(InputAction action) { return static_cast<int>(action) <= static_cast<int>(InputAction::LEFT); }

    /// Call at the start of every frame, before its input: forgets the taps of the frame before.
    void beginFrame();

    void setPressHandler(PressHandler handler) { pressHandler = std::move(handler); }
    void setObserver(Observer watcher) { observer = std::move(watcher); }

private:
    Controls() = default;
    void releaseAt(size_t index);

    struct Hold {
        InputAction action;
        int source;
    };
    std::vector<Hold> holds;  // oldest first
    std::array<bool, kActionCount> pressedThisFrame{};
    PressHandler pressHandler;
    Observer observer;
};

}  // namespace engine
