// Temporary: stands where the battle scene will be until it is part of the build. It says so and
// shows the stage that would be played; Esc on the desktop (or "Back") returns to the main menu.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class BattlePlaceholderScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(BattlePlaceholderScene)

    bool init() override;
};
