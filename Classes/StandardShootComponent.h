// The enemy tank's gunner: fires as soon as the tank's one bullet is back and more than two
// seconds of its own running time have passed since the last shot. A child of the tank, with no
// picture; it stands still (and its clock with it) while the tank is frozen.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"

class StandardShootComponent : public engine::Sprite {
public:
    /// Seconds between two shots at the least.
    static constexpr float kShotInterval = 2.f;

    ENGINE_CREATE_FUNC(StandardShootComponent)
    /// Starts the per-frame handler; it runs once the tank is in the running scene.
    bool init() override;
    /// Advances the clock by `dt` seconds and fires when the rule allows.
    void update(float dt) override;

    const std::string& getBulletFrameName() const { return bulletFrameName; }
    /// Seconds of running time, and the time after which the next shot may go.
    float getElapsed() const { return elapsed; }
    float getNextShotTime() const { return nextShotTime; }

    StandardShootComponent() = default;

private:
    std::string bulletFrameName = "bullet.png";
    float elapsed = 0.f;
    float nextShotTime = 0.f;
};
