// The twinkling spawn star that precedes every tank's appearance: 20 frames, 1 s, then it removes
// itself.
#pragma once

#include "engine/scene/Sprite.h"

class Born : public engine::Sprite {
public:
    static constexpr float kFrameSeconds = 0.05f;
    static constexpr int kFrameCount = 20;

    /// A star showing "star1.png", not yet started.
    static Born* createBorn();
    ENGINE_CREATE_FUNC(Born)
    bool init() override;
    /// Starts the star's animation.
    void blast();

    Born() = default;
};
