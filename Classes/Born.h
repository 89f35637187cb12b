// The twinkling spawn star that precedes every tank's appearance: 20 frames, 1 s, then it removes
// itself. Its animation is made once, so a star can be shown again (see EffectPool).
#pragma once

#include "engine/action/Action.h"
#include "engine/scene/Sprite.h"

class Born : public engine::Sprite {
public:
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr int kFrameCount = 20;

    /// A star showing "star1.png", not yet started: the running battle's (see EffectPool), or a
    /// new one outside a battle.
    static Born* createBorn();
    /// A new star with its animation made, not yet started.
    static Born* makeBorn();
    ENGINE_CREATE_FUNC(Born)
    bool init() override;
    ~Born() override;
    /// Back to "star1.png", ready to start again.
    void reset();
    /// Handed out by the pool and not yet over; EffectPool marks it, the end of its animation clears it.
    void setTaken(bool value) { taken = value; }
    bool isTaken() const { return taken; }

    /// Starts the star's animation.
    void blast();

    Born() = default;

private:
    engine::Action* run = nullptr;  // retained; ends by taking the star out of the tree
    bool taken = false;
};
