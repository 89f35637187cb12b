// The one mapping from SDL's input events to the controls, shared by the desktop and browser
// programs: a binding table for keys and gamepad buttons, the left stick with a dead zone and
// hysteresis, focus loss and gamepad removal releasing what they held. OS key repeat is ignored:
// anything that repeats while held counts game frames itself.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/input/Controls.h"

namespace engine {

class SdlInput {
public:
    /// The stick presses a direction past this deflection and lets go below the lower one, so a
    /// thumb resting near the edge does not flicker.
    static constexpr int kStickPress = 16000;
    static constexpr int kStickRelease = 12000;

    /// Feeds `controls` (not owned; outlives this mapping).
    explicit SdlInput(Controls& target) : controls(target) {}

    /// Applies one event; true when it was input that this mapping handles.
    bool handleEvent(const SDL_Event& event);
    /// A key going down or up (a key by SDL keycode; `repeat` from the OS); true when bound.
    bool keyDown(SDL_Keycode key, bool repeat = false);
    bool keyUp(SDL_Keycode key);

    /// The action bound to a key; false when the key is not bound.
    static bool actionForKey(SDL_Keycode key, InputAction& action);
    /// The first key bound to an action, by SDL name ("Up", "Space"): how recordings write it.
    static const char* keyNameFor(InputAction action);

    /// The source id of a gamepad's button and of its stick; keys use their (positive) keycode.
    static int gamepadButtonSource(SDL_JoystickID pad, int button);
    static int stickSource(SDL_JoystickID pad);

private:
    struct Stick {
        SDL_JoystickID pad;
        int x, y;
    };
    void stickMoved(SDL_JoystickID pad, Uint8 axis, int value);
    void releaseGamepad(SDL_JoystickID pad);

    Controls& controls;
    std::vector<Stick> sticks;  // the last reported axes of each pad's left stick
};

}  // namespace engine
