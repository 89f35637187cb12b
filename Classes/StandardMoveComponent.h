// The enemy tank's driver: every frame it hands the tank's next step to the tank's own move, which
// keeps it on the field and turns it when something stops it. A child of the tank, with no picture.
#pragma once

#include "engine/scene/Sprite.h"

class StandardMoveComponent : public engine::Sprite {
public:
    ENGINE_CREATE_FUNC(StandardMoveComponent)
    /// Starts the per-frame handler; it runs once the tank is in the running scene.
    bool init() override;
    /// One step of the parent tank, unless it is hidden.
    void update(float dt) override;

    StandardMoveComponent() = default;
};
