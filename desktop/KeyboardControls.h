// Keys and gamepads as a player expects them, turned into touches on the battle scene's on-screen
// controls: a held direction is a finger held on the direction pad, fire/pause/sound are taps on
// their buttons. Esc and F11 go to the program. Synthetic touches use ids of their own, apart from
// the mouse (0) and real fingers (1..65536).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Touch.h"

class KeyboardControls {
public:
    enum class Direction { UP, RIGHT, DOWN, LEFT };

    static constexpr int kPadTouchId = 70001;
    static constexpr int kFireTouchId = 70002;
    static constexpr int kPauseTouchId = 70003;
    static constexpr int kSoundTouchId = 70004;

    /// Design points of the battle scene's controls.
    static const engine::Vec2 kPadCentre;      // (94, 94)
    static constexpr float kPadReach = 40.f;   // how far from the centre a held direction presses
    static const engine::Vec2 kPauseButton;    // (92, 420)
    static const engine::Vec2 kSoundButton;    // (92, 320)
    /// The fire button: (W - w/2 - 30, 70), w the width of the sprite frame "btn_fire2.png".
    static engine::Vec2 fireButtonPoint();

    using TouchSink = std::function<void(engine::Event::TouchCode, int id, const engine::Vec2& point)>;
    struct Actions {
        std::function<void()> back;              // Esc
        std::function<void()> toggleFullscreen;  // F11
    };

    KeyboardControls(TouchSink sink, Actions actions);

    /// Call once at the start of every frame: lifts the taps of the previous frame.
    void beginFrame();
    /// A key by SDL keycode; repeats only matter for nothing (taps ignore them). True when used.
    bool keyDown(SDL_Keycode key, bool repeat = false);
    void keyUp(SDL_Keycode key);

    /// Game controller events (buttons, axes); other events are ignored.
    void handleControllerEvent(const SDL_Event& event);

    /// Directions held by named sources (a key, a gamepad d-pad button, the stick); the one pressed
    /// last steers, and releasing it hands back to the one held before.
    void holdDirection(int source, Direction direction);
    void releaseDirection(int source);
    /// The pad's finger point for a direction.
    static engine::Vec2 padPoint(Direction direction);

    void tapFire() { tap(kFireTouchId, fireButtonPoint()); }
    void tapPause() { tap(kPauseTouchId, kPauseButton); }
    void tapSound() { tap(kSoundTouchId, kSoundButton); }

    /// Lifts everything held (focus lost).
    void releaseAll();

private:
    void tap(int id, const engine::Vec2& point);
    void updatePad();

    TouchSink sink;
    Actions actions;
    struct Held {
        int source;
        Direction direction;
    };
    std::vector<Held> held;  // oldest first
    bool padDown = false;
    Direction padDirection = Direction::UP;
    struct PendingTap {
        int id;
        engine::Vec2 point;
    };
    std::vector<PendingTap> tapsToLift;
};
