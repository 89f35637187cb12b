// The on-screen direction pad: a touch that begins within its radius picks one of four headings
// from its angle to the pad's centre, and while it is held the bound tank turns and takes one step
// per frame. The finger may slide off the pad and keep steering. Without a finger on it, the
// direction held on the engine's controls (keys, gamepads) steers the same way.
#pragma once

#include <string>

#include "engine/input/Controls.h"
#include "engine/scene/Sprite.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class PlayerEntity;

class JoystickPad : public engine::Sprite {
public:
    /// A pad drawn from sprite frame `frameName` taking touches within `radius` points of its
    /// centre; nullptr when the frame is missing.
    static JoystickPad* createWithFrameName(const std::string& frameName, float radius);
    bool initWithFrameName(const std::string& frameName, float radius);
    ~JoystickPad() override;

    /// Adds the touch listener once the entering transition is over, taking over a finger that is
    /// already down on the pad.
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    /// While pressed or a direction is held, and the tank is visible: turns it and steps it.
    void update(float dt) override;

    /// Picks the heading from a touch point in screen coordinates.
    void updateDirectionFoTouchLocation(const engine::Vec2& location);
    /// The heading for an angle a = -atan2(dy, dx) in degrees (clockwise, 0 right, -90 up).
    static float headingForAngle(float degrees);
    /// The heading of a direction action; false for other actions.
    static bool headingForAction(engine::InputAction action, float& degrees);

    /// The tank the pad drives (not owned; lives as long as the battle scene).
    void setPlayer(PlayerEntity* tank) { player = tank; }
    PlayerEntity* getPlayer() const { return player; }
    bool isPressed() const { return pressed; }
    float getHeading() const { return heading; }
    float getTouchRadius() const { return touchRadius; }

    JoystickPad() = default;

private:
    bool touchBegan(const engine::Vec2& location);
    void removeListener();

    PlayerEntity* player = nullptr;
    engine::EventListenerTouchOneByOne* listener = nullptr;  // retained while registered
    bool pressed = false;
    float touchRadius = 64.f;
    float heading = 0.f;
};
